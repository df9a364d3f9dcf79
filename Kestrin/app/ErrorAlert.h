#pragma once

class AlertableError;

// The alert of an error that has one.
class ErrorAlert
{
public:
    ErrorAlert() = delete;

    // Shows, without waiting, the error's title and subtitle with one "OK" button. GUI thread.
    static void show(const AlertableError &error);
};
