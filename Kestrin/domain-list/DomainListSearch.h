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
// column headers, without any interface.
class DomainListSearch
{
public:
    // The rows of these sites and proxies: the sites in their order, then the proxies.
    static QList<DomainRow> allRows(const QList<std::shared_ptr<ValetSite>> &sites,
                                    const QList<std::shared_ptr<ValetProxy>> &proxies);
    // The rows whose lowercased name holds every blank-separated term of the lowercased text.
    static QList<DomainRow> filtered(const QList<DomainRow> &rows, const QString &text);
    // The key's stable sort, the whole list reversed for an ascending descriptor, then the
    // favourites lifted above the rest.
    static void sort(QList<DomainRow> &rows, const SortDescriptor &descriptor);

    // Code point order of the composed forms: case-sensitive, a prefix before what extends it.
    static bool textBefore(const QString &a, const QString &b);
};
