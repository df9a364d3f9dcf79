/*
 * Builds the error for a Valet command, keeping the command line beside the message handed to
 * KestrinError.
 */
#include "valet/ValetInteractionError.h"

ValetInteractionError::ValetInteractionError(const QString &command)
    : ValetInteractionError(command, QStringLiteral("Valet did not do what was asked: ") + command)
{}

ValetInteractionError::ValetInteractionError(QString command, const QString &message)
    : KestrinError(message), command(std::move(command))
{}
