#pragma once

#include <QUrl>

// The phpinfo page the menu opens in the browser.
class PhpInfoPage
{
public:
    PhpInfoPage() = delete;

    // Renders phpinfo() of the linked PHP through its php-cgi into a page in a folder made
    // afresh for it, readable by the user only, and returns the page's file URL. The pages of
    // earlier showings go first. Throws KestrinError when the script cannot be written or
    // php-cgi fails or renders nothing. Blocks: call it from a worker.
    static QUrl render();
    // Removes the folders of the pages rendered so far, which a browser may have read by now
    // (at the next showing and when the program quits).
    static void removePages();
};
