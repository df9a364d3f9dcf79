/*
 * Turns an address into cask properties in two steps: from() obtains the text in the way the
 * address's scheme calls for, and fromText() applies the update package's rules to it.
 */
#include "app/CaskFile.h"

#include "QZAppUpdater/QZCaskFile.h"
#include "foundation/ActiveFileSystem.h"
#include "foundation/ActiveShell.h"
#include "foundation/Helpers.h"
#include "foundation/KestrinError.h"
#include "foundation/Log.h"

std::optional<CaskFile> CaskFile::from(const QUrl &url)
{
    QString text;
    if (url.scheme() == QLatin1String("file")) {
        try {
            text = ActiveFileSystem::shared().getStringFromFile(url.toLocalFile());
        } catch (const KestrinError &) {
            Log::error(QStringLiteral("The content of the URL for the CaskFile could not be retrieved"));
            return std::nullopt;
        }
    } else if (url.scheme() == QLatin1String("https")) {
        // The address is one quoted word after the end of curl's options.
        text = ActiveShell::shared()
                   .pipe(QStringLiteral("curl -s -f --proto =https --max-time 10 -- ")
                         + shellQuote(url.toString(QUrl::FullyEncoded)))
                   .out;
    } else {
        Log::error(QStringLiteral("The CaskFile address is not a secure (https) address: ") + url.toString());
        return std::nullopt;
    }
    // The exit status of curl is not looked at. With -f an HTTP error prints no page, and an empty
    // text lacks the required properties, so it is turned down here.
    return fromText(text);
}

std::optional<CaskFile> CaskFile::fromText(const QString &text)
{
    // The parser reports through the callback, which puts its messages into this program's log.
    const auto read = QZAppUpdater::QZCaskFile::parse(text, QZAppUpdater::QZCaskFile::LineEnds::everyLineFeed,
                                                      [](const QString &message) { Log::error(message); });
    if (!read)
        return std::nullopt;
    return CaskFile{read->properties};
}
