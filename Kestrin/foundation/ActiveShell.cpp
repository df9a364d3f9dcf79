/*
 * Serves one shell to all callers from a function-local static holder, which makes a RealShell
 * only when shared() finds it empty.
 */
#include "foundation/ActiveShell.h"

#include "foundation/ActiveHolder.h"
#include "foundation/RealShell.h"

namespace {
ActiveHolder<ShellProtocol> &holder()
{
    static ActiveHolder<ShellProtocol> instance([] { return std::make_shared<RealShell>(); });
    return instance;
}
}

ShellProtocol &ActiveShell::shared()
{
    // The returned reference does not own the shell.
    return holder().get();
}
void ActiveShell::set(std::shared_ptr<ShellProtocol> shell)
{
    holder().set(std::move(shell));
}
void ActiveShell::reset()
{
    holder().set(nullptr);
}
