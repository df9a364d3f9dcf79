/*
 * Joins Valet's sites and proxies into one list of rows, searches it by name and orders the
 * result. setLists builds the rows together with one long string of their lowercased names, and
 * filtered sweeps that string, so setLists must come first for a search to see anything. filtered
 * remembers its last result, which setLists discards. sort works on the list it is given and
 * touches no member, so the held rows stay in Valet's order.
 */
#include "domain-list/DomainListSearch.h"

#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <algorithm>
#include <functional>

QList<DomainRow> DomainListSearch::allRows(const QList<std::shared_ptr<ValetSite>> &sites,
                                           const QList<std::shared_ptr<ValetProxy>> &proxies)
{
    QList<DomainRow> rows;
    rows.reserve(sites.size() + proxies.size());
    for (const auto &site : sites)
        rows.append(site);
    for (const auto &proxy : proxies)
        rows.append(proxy);
    return rows;
}

void DomainListSearch::setLists(const QList<std::shared_ptr<ValetSite>> &sites,
                                const QList<std::shared_ptr<ValetProxy>> &proxies)
{
    // This compares the lists' buffers, not their elements, so it costs the same for any length.
    // The members hold a reference to those buffers, so a changed list always has another one.
    if (sites.isSharedWith(m_sites) && proxies.isSharedWith(m_proxies))
        return;
    m_sites = sites;
    m_proxies = proxies;
    m_rows = allRows(sites, proxies);
    m_foldedNames.clear();
    m_nameEnds.clear();
    m_nameEnds.reserve(m_rows.size());
    for (const auto &row : m_rows) {
        m_foldedNames.append(row->getListableName().toLower());
        // Each end is where the next name starts: "blog" and "shop" become "blogshop" with ends 4
        // and 8, and the second name is the 4 characters from 4.
        m_nameEnds.append(m_foldedNames.size());
    }
    m_foldedNames.squeeze();
    // Places are indexes into the old rows; kept, they could match a new search and hand out rows
    // of the old lists.
    m_lastPlaces.clear();
    m_lastKept.clear();
}

QList<DomainRow> DomainListSearch::filtered(const QString &text) const
{
    const auto query = text.toLower();
    if (query.isEmpty())
        return m_rows;
    // Only the blank separates terms: a tab is part of a term.
    const auto terms = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<qsizetype> places;
    const QStringView names(m_foldedNames);
    qsizetype start = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const auto name = names.sliced(start, m_nameEnds.at(i) - start);
        start = m_nameEnds.at(i);
        // Terms match in any order, so "shop my" finds "my-shop". A query of blanks has no terms
        // and keeps every row.
        if (std::all_of(terms.begin(), terms.end(), [&](const QString &term) { return name.contains(term); }))
            places.append(i);
    }
    // A keystroke often keeps the rows it had: they are handed out again without touching each.
    if (places == m_lastPlaces)
        return m_lastKept;
    QList<DomainRow> kept;
    if (places.size() == m_rows.size()) {
        kept = m_rows;
    } else {
        kept.reserve(places.size());
        for (const auto place : places)
            kept.append(m_rows.at(place));
    }
    m_lastPlaces = std::move(places);
    m_lastKept = kept;
    return kept;
}

bool DomainListSearch::textBefore(const QString &a, const QString &b)
{
    // Code points are compared because UTF-16 would put U+1F600, stored as D83D DE00, before
    // U+FF01.
    const auto left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const auto right = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

void DomainListSearch::sort(QList<DomainRow> &rows, const SortDescriptor &descriptor)
{
    std::function<bool(const DomainRow &, const DomainRow &)> before;
    const auto byText = [](QString (ValetListable::*text)() const) {
        return [text](const DomainRow &a, const DomainRow &b) { return textBefore(((*a).*text)(), ((*b).*text)()); };
    };
    if (descriptor.key == QStringLiteral("Secure"))
        before = [](const DomainRow &a, const DomainRow &b) {
            return a->getListableSecured() && !b->getListableSecured();
        };
    else if (descriptor.key == QStringLiteral("Domain"))
        before = byText(&ValetListable::getListableName);
    else if (descriptor.key == QStringLiteral("PHP"))
        before = byText(&ValetListable::getListablePhpVersion);
    else if (descriptor.key == QStringLiteral("Kind"))
        before = byText(&ValetListable::getListableKind);
    else if (descriptor.key == QStringLiteral("Type"))
        before = byText(&ValetListable::getListableType);
    // An unknown or absent key leaves `before` empty: nothing is sorted, but the steps below still
    // run.
    if (before)
        std::stable_sort(rows.begin(), rows.end(), before);
    if (descriptor.ascending)
        std::reverse(rows.begin(), rows.end());
    // Done after the reversal, so favourites lead in both directions.
    std::stable_partition(rows.begin(), rows.end(), [](const DomainRow &row) { return row->getListableFavorited(); });
}
