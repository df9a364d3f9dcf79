#pragma once

#include <QUrl>

// The phpinfo page the menu opens in the browser.
class PhpInfoPage
{
public:
    PhpInfoPage() = delete;

    // Renders phpinfo() of the linked PHP through its php-cgi into a page in a folder made
    // afresh for it, readable by the user only, and returns the page's file URL. Throws
    // KestrinError when the script cannot be written or php-cgi fails or renders nothing.
    // Blocks: call it from a worker.
    static QUrl render();
};
