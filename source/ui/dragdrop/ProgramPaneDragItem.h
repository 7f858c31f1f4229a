#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace ui
{
/** Type names of the drag descriptions that can land on the program list. */
namespace DragTypeName
{
constexpr const char* programList = "ProgramListDragItem";
constexpr const char* presetData = "PresetDataDragItem";
constexpr const char* treeViewFileItem = "TreeViewFileItemDragItem";
constexpr const char* treeViewProgram = "TreeViewProgramDragItem";
constexpr const char* treeViewProgramData = "TreeViewProgramDataDragItem";
constexpr const char* indexedProgram = "IndexedProgramDragItem";
} // namespace DragTypeName

/** A drag description: a var array of two elements, the type name and an array of items.

    Built from a var, the object is valid only when the var has that shape (and, for the
    subclasses, their own type name); otherwise it stays empty and invalid. */
class ProgramPaneDragItem
{
public:
    /** An empty description of a type, ready for addItem. */
    explicit ProgramPaneDragItem (const juce::String& typeName);

    /** Reads a description. An empty expected type accepts any well-formed description. */
    ProgramPaneDragItem (const juce::var& description, const juce::String& expectedType);

    virtual ~ProgramPaneDragItem() = default;

    virtual bool isValid() const { return valid; }
    virtual juce::var toVar() const;
    virtual void addItem (const juce::var& item) { items.push_back (item); }
    virtual int getNumItems() const { return (int) items.size(); }

    /** A count badge: 20 x 20, light blue, the number of items in dark blue. */
    virtual juce::Image createDragImage() const;

    /** The item at an index, or a void var outside the list. */
    virtual juce::var getItem (int index) const;
    virtual std::vector<juce::var> getItems() const { return items; }

    const juce::String& getTypeName() const noexcept { return typeName; }

    /** Whether a var is a well-formed description of the given type. */
    static bool describes (const juce::var& description, const juce::String& typeName);

private:
    bool valid = false;
    juce::String typeName;
    std::vector<juce::var> items;
};

/** Library slot indexes dragged from the program list. */
class ProgramListDragItem : public ProgramPaneDragItem
{
public:
    ProgramListDragItem() : ProgramPaneDragItem (DragTypeName::programList) {}
    explicit ProgramListDragItem (const juce::var& description) : ProgramPaneDragItem (description, DragTypeName::programList) {}
};

/** File paths dragged from the file browser (a library file, or program files). */
class TreeViewDragItem : public ProgramPaneDragItem
{
public:
    using ProgramPaneDragItem::ProgramPaneDragItem;

    juce::String getPath (int index) const { return getItem (index).toString(); }
    juce::StringArray getPaths() const;
};

/** Programs of one library file: the file's path, then program indexes within it. */
class TreeViewDataDragItem : public ProgramPaneDragItem
{
public:
    TreeViewDataDragItem() : ProgramPaneDragItem (DragTypeName::treeViewProgramData) {}
    explicit TreeViewDataDragItem (const juce::var& description)
        : ProgramPaneDragItem (description, DragTypeName::treeViewProgramData)
    {
    }

    juce::String getLibraryPath() const { return getItem (0).toString(); }
    std::vector<int> getProgramIndexes() const;
};

/** Programs found by the search, in any kind of file: each item is [path, kind, position]. */
class IndexedProgramDragItem : public ProgramPaneDragItem
{
public:
    IndexedProgramDragItem() : ProgramPaneDragItem (DragTypeName::indexedProgram) {}
    explicit IndexedProgramDragItem (const juce::var& description) : ProgramPaneDragItem (description, DragTypeName::indexedProgram) {}

    void addProgram (const juce::File& file, const juce::String& kind, int position)
    {
        addItem (juce::Array<juce::var> { file.getFullPathName(), kind, position });
    }
};
} // namespace ui
