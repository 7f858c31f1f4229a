/*
 * Gives JUCE the application class from which its macro generates the program's entry point.
 */
#include "application/ZundraLibrarianApplication.h"

START_JUCE_APPLICATION (zundraLibrarianApplication)
