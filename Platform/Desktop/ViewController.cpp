/*
 * Guards the appearance hooks with a flag, so repeated appear or disappear calls run each hook
 * once per real change.
 */
#include "Platform/Desktop/ViewController.h"

namespace platform {

void ViewController::appear()
{
    if (appeared_)
        return;
    appeared_ = true;
    viewDidAppear();
}

void ViewController::disappear()
{
    if (!appeared_)
        return;
    appeared_ = false;
    viewDidDisappear();
}

} // namespace platform
