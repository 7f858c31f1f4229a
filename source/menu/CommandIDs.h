/*
 * Gives each command a fixed number, shared by the menu lists and the command table. Numbering
 * starts at 1 because menu lists use 0 for a separator.
 */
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
    fileImportFile = 29,
    fileImportFolder = 30,
    fileOpenNextImported = 31,
    fileExportMidi = 32,
    fileExportNames = 33,
    fileExportCsv = 34,
    markFavourite = 35,
    markHidden = 36,
    markReviewed = 37,
    markTags = 38,
    // The values 40 to 43 are in use although no name shows it, so a new command must not take
    // them.
    markRating1 = 39, // to markRating1 + 4: one to five stars
    markRatingClear = 44,
    fileExportCollection = 45,
    fileImportCollection = 46,
    editRename = 47,
    viewZoomIn = 48,
    viewZoomOut = 49,
    viewActualSize = 50,

    // Must name the highest number: a command added as 51 has to be named here too.
    lastCommand = viewActualSize
};
} // namespace x47263_menu
