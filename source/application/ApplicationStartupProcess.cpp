#include "application/ApplicationStartupProcess.h"

namespace x47263_application
{
void ApplicationStartupProcess::handleAsyncUpdate()
{
    if (startupCompleted)
        return;

    startupCompleted = true;
}
} // namespace x47263_application
