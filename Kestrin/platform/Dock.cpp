/*
 * Records whether the Dock icon was asked for and, on macOS, switches the application's activation
 * policy to match. The flag is kept on every system, so isIconVisible() answers with the last
 * request rather than with the system's state.
 */
#include "platform/Dock.h"

#include "platform/Platform.h"

#include <atomic>

#ifdef Q_OS_MACOS
#include <objc/message.h>
#include <objc/runtime.h>
#endif

namespace {
std::atomic<bool> iconVisible{false};

#ifdef Q_OS_MACOS
// Qt has no call for the activation policy; the application object takes it directly.
void setActivationPolicy(bool regular)
{
    using SendObject = id (*)(id, SEL);
    using SendLong = void (*)(id, SEL, long);
    // objc_msgSend has to be called through a pointer with the exact signature of the method it
    // reaches, hence the two casts.
    const id application = reinterpret_cast<SendObject>(objc_msgSend)(
        reinterpret_cast<id>(objc_getClass("NSApplication")), sel_registerName("sharedApplication"));
    // NSApplicationActivationPolicyRegular is 0, NSApplicationActivationPolicyAccessory is 1.
    reinterpret_cast<SendLong>(objc_msgSend)(application, sel_registerName("setActivationPolicy:"), regular ? 0 : 1);
}
#endif
} // namespace

bool Dock::exists()
{
    return Platform::isMacOS();
}

void Dock::setIconVisible(bool visible)
{
    iconVisible = visible;
#ifdef Q_OS_MACOS
    setActivationPolicy(visible);
#endif
}

bool Dock::isIconVisible()
{
    return iconVisible;
}
