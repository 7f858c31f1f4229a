#pragma once

namespace x47263_menu
{
/** The numbered commands that menus, keys and the header buttons invoke. */
enum CommandIDs
{
    fileNew = 1,
    fileOpen = 2,
    fileSave = 3,
    fileSaveAs = 4,
    fileLoadProgram = 5,
    fileSaveProgram = 6,
    fileSavePreset = 7,
    fileExit = 8,
    editUndo = 9,
    editRedo = 10,
    editCut = 11,
    editCopy = 12,
    editPaste = 13,
    editClear = 14,
    midiReceiveLibrary = 15,
    midiWriteLibrary = 16,
    midiReceiveProgram = 17,
    midiWriteProgram = 18,
    optionPreferences = 19,
    optionOpenJIGControlWindow = 20,
    optionAbout = 21,
    optionInit = 22,
    openDebugWindow = 23,
    fileImportSysEx = 24,
    fileExportSysEx = 25,
    midiConnectionCheck = 26,
    editFindPrograms = 27,
    editFindDuplicates = 28,
    markFavourite = 29,
    markHidden = 30,
    markReviewed = 31,
    markTags = 32,
    markRating1 = 33, // to markRating1 + 4: one to five stars
    markRatingClear = 38,
    fileExportCollection = 39,
    fileImportCollection = 40,

    lastCommand = fileImportCollection
};
} // namespace x47263_menu
