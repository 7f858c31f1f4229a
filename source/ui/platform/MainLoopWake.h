#pragma once

namespace ui
{
/** Quits the program's message loop. The framework's quit message can be taken by a loop
    nested under a menu or a dialog, which then ends, while the main loop sleeps on until
    something wakes it: once quitting, the framework posts nothing more, and an idle program
    has no event to come. So the main loop is also woken through a file descriptor of its
    own, which it always listens to. */
void quitMessageLoop();
} // namespace ui
