/*
 * Declares the pane that owns the parts of the program list and hands out references to them. As
 * an observer of preference changes it sets the list's row height again when told of one. The list
 * is created in the constructor and kept until the destructor, so the references last as long as
 * the pane.
 */
#pragma once

#include "application/PreferencesDataChangeBroadcaster.h"
#include "ui/collection/MarksStrip.h"
#include "ui/programlist/ProgramListComponent.h"
#include "ui/programlist/ProgramListController.h"
#include "ui/programlist/ProgramListLookAndFeel.h"
#include "ui/programlist/ProgramListView.h"

/** The pane that holds the program list, its view, controller and look and feel. */
class RightPaneComponent : public juce::Component,
                           public application::PreferencesDataChangeBroadcasterObserver
{
public:
    RightPaneComponent();
    ~RightPaneComponent() override;

    void preferencesDataChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    ProgramListComponent& getProgramList() noexcept { return *programList; }
    ui::MarksStrip& getMarksStrip() noexcept { return marksStrip; }
    x47263_ui::ProgramListView& getView() noexcept { return *view; }

private:
    std::unique_ptr<x47263_ui::ProgramListView> view;
    std::unique_ptr<x47263_ui::ProgramListController> controller;
    std::unique_ptr<x47263_ui::ProgramListLookAndFeel> lookAndFeel;
    /* Declared after the view, controller and look and feel, so that member order alone would
       destroy it before them. */
    std::unique_ptr<ProgramListComponent> programList;
    ui::MarksStrip marksStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightPaneComponent)
};
