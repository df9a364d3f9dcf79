/*
 * Keeps the one command runner in a function-local static holder, which makes a RealCommand when
 * shared() finds none set.
 */
#include "foundation/ActiveCommand.h"

#include "foundation/ActiveHolder.h"
#include "foundation/RealCommand.h"

namespace {
ActiveHolder<CommandProtocol> &holder()
{
    static ActiveHolder<CommandProtocol> instance([] { return std::make_shared<RealCommand>(); });
    return instance;
}
}

CommandProtocol &ActiveCommand::shared()
{
    return holder().get();
}
void ActiveCommand::set(std::shared_ptr<CommandProtocol> command)
{
    holder().set(std::move(command));
}
void ActiveCommand::reset()
{
    // Null empties the holder until the next shared().
    holder().set(nullptr);
}
