#pragma once

#include <QString>

// The one quoting of values put into shell command lines: single quotes, with an embedded
// single quote written as '\''.
QString shellQuote(const QString &value);
