#pragma once

#include "data/LibraryDocument.h"
#include "ui/programlist/ProgramListInterfaces.h"

namespace x47263_ui
{
/** Makes the selected program current and carries out the drops onto the table. */
class ProgramListController : public ui::ProgramListControllerInterface
{
public:
    explicit ProgramListController (x47263_data::LibraryDocument& document);

    void selectionChanged() override;
    void refreshCurrentProgram() override;
    void reorderPrograms (const std::vector<int>& newOrder) override;
    void copyPrograms (const std::map<int, int>& targetToSource) override;
    void copyPresetPrograms (const std::map<int, std::pair<int, int>>& targetToPresetProgram) override;

private:
    x47263_data::LibraryDocument& document;
};
} // namespace x47263_ui
