#pragma once

#include "domain-list/SortDescriptor.h"
#include "valet/ValetListable.h"

#include <QList>
#include <QString>

#include <memory>

class ValetProxy;
class ValetSite;

using DomainRow = std::shared_ptr<ValetListable>;

// Which rows the domain list holds and in which order: the logic behind the search field and the
// column headers, without any interface. It keeps the rows of Valet's last lists with each name
// lowercased once, so that a keystroke only compares.
class DomainListSearch
{
public:
    // The rows of these sites and proxies: the sites in their order, then the proxies.
    static QList<DomainRow> allRows(const QList<std::shared_ptr<ValetSite>> &sites,
                                    const QList<std::shared_ptr<ValetProxy>> &proxies);

    // These lists become the rows searched. Lists that are the ones already held (Valet hands
    // out the same shared lists until a scan or a replaced row changes them) change nothing.
    void setLists(const QList<std::shared_ptr<ValetSite>> &sites, const QList<std::shared_ptr<ValetProxy>> &proxies);
    // Every row, in the order of the lists.
    const QList<DomainRow> &rows() const { return m_rows; }
    // The rows whose lowercased name holds every blank-separated term of the lowercased text.
    // Rows that are those of the last search are that search's list itself, not a copy of it.
    QList<DomainRow> filtered(const QString &text) const;
    // The key's stable sort, the whole list reversed for an ascending descriptor, then the
    // favourites lifted above the rest.
    static void sort(QList<DomainRow> &rows, const SortDescriptor &descriptor);

    // Code point order of the composed forms: case-sensitive, a prefix before what extends it.
    static bool textBefore(const QString &a, const QString &b);

private:
    QList<std::shared_ptr<ValetSite>> m_sites;
    QList<std::shared_ptr<ValetProxy>> m_proxies;
    QList<DomainRow> m_rows;
    // The lowercased names of the rows one after the other, so that a keystroke reads them in one
    // sweep of memory, and where each one ends.
    QString m_foldedNames;
    QList<qsizetype> m_nameEnds;
    // The last search's rows, as places in the rows and as the list it answered.
    mutable QList<qsizetype> m_lastPlaces;
    mutable QList<DomainRow> m_lastKept;
};
