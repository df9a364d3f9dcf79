/*
 * Keeps the row states of the limits in step with the linked PHP version. refreshIfNeeded decides
 * whether a read is due, and reload reads the values on a worker and then replaces the rows. Each
 * change is announced through rowsChanged, after which listeners look at loading() and rows()
 * again.
 */
#include "managers/ConfigManagerView.h"

#include "foundation/Async.h"
#include "php/PhpEnvironments.h"

namespace {

std::optional<QString> linkedVersion()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    if (install && install->version())
        return install->version()->shortText();
    return std::nullopt;
}

} // namespace

ConfigManagerView::ConfigManagerView(QObject *parent) : QObject(parent) {}

QStringList ConfigManagerView::keys()
{
    return {QStringLiteral("memory_limit"), QStringLiteral("post_max_size"), QStringLiteral("upload_max_filesize")};
}

void ConfigManagerView::refreshIfNeeded()
{
    if (m_loading)
        return;
    if (!m_loaded || linkedVersion() != m_shownVersion)
        reload();
}

void ConfigManagerView::reload()
{
    // Pending edits must be written before the rows holding them are deleted below.
    for (auto *row : m_rows)
        row->flush();
    // Announcing the loading state first lets the widget drop its row controls before the row
    // states behind them are deleted.
    m_loading = true;
    emit rowsChanged();
    Async::run(
        this,
        [] {
            QList<std::shared_ptr<BytePhpPreference>> preferences;
            for (const auto &key : keys())
                preferences.append(std::make_shared<BytePhpPreference>(key));
            return preferences;
        },
        [this](QList<std::shared_ptr<BytePhpPreference>> preferences) {
            qDeleteAll(m_rows);
            m_rows.clear();
            for (const auto &preference : preferences)
                m_rows.append(new ByteLimitView(preference, this));
            // The version comes from the installation the values were read from, not from the
            // current link. If the link changes during the read, the next refreshIfNeeded sees the
            // difference and reads again.
            const auto install = preferences.isEmpty() ? nullptr : preferences.first()->installation;
            m_shownVersion =
                install && install->version() ? std::optional(install->version()->shortText()) : std::nullopt;
            m_loading = false;
            m_loaded = true;
            emit rowsChanged();
        },
        [this](const KestrinError &) {
            // The old rows and m_loaded stay as they were, so a failed first read is tried again
            // by the next refreshIfNeeded.
            m_loading = false;
            emit rowsChanged();
        });
}
