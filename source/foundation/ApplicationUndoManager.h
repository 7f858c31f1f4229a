#pragma once

#include "foundation/Singleton.h"
#include <juce_data_structures/juce_data_structures.h>

namespace application
{
/** The one undo manager every change of the library goes through. */
class ApplicationUndoManager : public juce::UndoManager,
                               public Singleton<ApplicationUndoManager>,
                               public juce::DeletedAtShutdown
{
public:
    static constexpr int maxStoredUnits = 2000000;
    static constexpr int minTransactionsKept = 20;

    /** Applies the history limits; start-up calls this once. */
    void applyHistoryLimits() { setMaxNumberOfStoredUnits (maxStoredUnits, minTransactionsKept); }
};
} // namespace application
