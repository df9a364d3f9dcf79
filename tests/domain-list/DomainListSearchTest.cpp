#include "domain-list/DomainListSearch.h"
#include "valet/ValetProxy.h"
#include "valet/ValetSite.h"

#include <gtest/gtest.h>

namespace {

// A row with the values the list searches and sorts by, and nothing else.
class Row : public ValetListable
{
public:
    Row(QString name, QString php, QString kind, QString type, bool secured, bool favorited = false)
        : name(std::move(name)),
          php(std::move(php)),
          kind(std::move(kind)),
          type(std::move(type)),
          secured(secured),
          favorited(favorited)
    {}
    // The overrides hand back the stored values unchanged, so a test's outcome depends only on
    // what it passed in.
    QString getListableName() const override { return name; }
    bool getListableSecured() const override { return secured; }
    QString getListablePhpVersion() const override { return php; }
    QString getListableKind() const override { return kind; }
    QString getListableType() const override { return type; }
    std::optional<QUrl> getListableUrl() const override { return std::nullopt; }
    bool getListableFavorited() const override { return favorited; }

    // Initialised in this order, which the constructor's initialiser list follows; there the bare
    // names inside the parentheses are the parameters, not these members.
    QString name, php, kind, type;
    bool secured, favorited;
};

DomainRow site(const QString &name, const QString &php, const QString &kind, const QString &type, bool secured,
               bool favorited = false)
{
    return std::make_shared<Row>(name, php, kind, type, secured, favorited);
}

// The PHP version is a null string, which sorts before any version number. Kind and type are both
// the lower-case "proxy", so by type a proxy falls after capitalised names such as "WordPress".
DomainRow proxy(const QString &name, bool secured, bool favorited = false)
{
    return std::make_shared<Row>(name, QString(), QStringLiteral("proxy"), QStringLiteral("proxy"), secured, favorited);
}

// Keeps the order of the rows, so comparing the result checks the sequence as well as which rows
// are there.
QStringList names(const QList<DomainRow> &rows)
{
    QStringList list;
    for (const auto &row : rows)
        list << row->getListableName();
    return list;
}

// A mixed list in Valet's order: sites (sorted by path), then proxies.
QList<DomainRow> mixed()
{
    // The values overlap on purpose: two linked sites, two parked ones, and two proxies that
    // differ only in name and security, so ties show up. Only api is a favourite, which is why it
    // leads every expected list in the sort cases, whatever the column or direction.
    return {
        site(QStringLiteral("shop"), QStringLiteral("8.3"), QStringLiteral("linked"), QStringLiteral("Laravel"), true),
        site(QStringLiteral("blog"), QStringLiteral("8.1"), QStringLiteral("parked"), QStringLiteral("WordPress"),
             false),
        site(QStringLiteral("api"), QStringLiteral("8.3"), QStringLiteral("parked"), QStringLiteral("ZZZ"), false,
             true),
        site(QStringLiteral("Admin"), QStringLiteral("8.2"), QStringLiteral("linked"), QStringLiteral("Symfony"), true),
        proxy(QStringLiteral("mail"), false),
        proxy(QStringLiteral("vite"), true),
    };
}

struct SortCase
{
    const char *description;
    // No value means that no column is chosen, which is different from a key that matches no
    // column; both leave the rows in Valet's order, or its reverse.
    std::optional<QString> key;
    // False gives the plain order, smallest text first, and true gives its reverse, the opposite
    // of what the word suggests for text.
    bool ascending;
    QStringList expected;
};

// Ascending reverses the whole descending order, ties included, and favourites are lifted
// afterwards. For PHP the plain order is mail, vite, blog, Admin, shop; reversed it is shop,
// Admin, blog, vite, mail, with api put in front both times. A sort that kept ties in Valet's
// order while ascending would give mail before vite and fail. Keys match by exact case: "domain"
// counts as an unknown key.
TEST(DomainListSearchTest, SortsByEachColumnAndDirectionWithFavouritesFirst)
{
    const QList<SortCase> cases{
        {"Domain descending: text order, upper case first",
         QStringLiteral("Domain"),
         false,
         {"api", "Admin", "blog", "mail", "shop", "vite"}},
        {"Domain ascending: the reverse",
         QStringLiteral("Domain"),
         true,
         {"api", "vite", "shop", "mail", "blog", "Admin"}},
        {"PHP descending: proxies' empty text first, equal versions in Valet's order",
         QStringLiteral("PHP"),
         false,
         {"api", "mail", "vite", "blog", "Admin", "shop"}},
        {"PHP ascending: proxies last, equal versions reversed",
         QStringLiteral("PHP"),
         true,
         {"api", "shop", "Admin", "blog", "vite", "mail"}},
        {"Secure descending: secured first",
         QStringLiteral("Secure"),
         false,
         {"api", "shop", "Admin", "vite", "blog", "mail"}},
        {"Secure ascending: unsecured first",
         QStringLiteral("Secure"),
         true,
         {"api", "mail", "blog", "vite", "Admin", "shop"}},
        {"Kind descending: linked, parked, proxy",
         QStringLiteral("Kind"),
         false,
         {"api", "shop", "Admin", "blog", "mail", "vite"}},
        {"Kind ascending: proxy, parked, linked",
         QStringLiteral("Kind"),
         true,
         {"api", "vite", "mail", "blog", "Admin", "shop"}},
        {"Type descending: no framework after the capitals, before the proxies",
         QStringLiteral("Type"),
         false,
         {"api", "shop", "Admin", "blog", "mail", "vite"}},
        {"Type ascending", QStringLiteral("Type"), true, {"api", "vite", "mail", "blog", "Admin", "shop"}},
        {"Another key, ascending: Valet's order reversed",
         QStringLiteral("Path"),
         true,
         {"api", "vite", "mail", "Admin", "blog", "shop"}},
        {"Another key, descending: Valet's order",
         QStringLiteral("domain"),
         false,
         {"api", "shop", "blog", "Admin", "mail", "vite"}},
        {"No key, ascending", std::nullopt, true, {"api", "vite", "mail", "Admin", "blog", "shop"}},
    };
    for (const auto &c : cases) {
        // Built afresh for each case, since sort works in place and ties depend on the order the
        // rows come in with.
        auto rows = mixed();
        DomainListSearch::sort(rows, {c.key, c.ascending});
        EXPECT_EQ(names(rows), c.expected) << c.description;
    }
}

// Comparison goes by code point, not by locale or by UTF-16 unit. The last check tells the two
// apart: U+1F600 is stored as surrogates starting at 0xD83D, which as a plain unit is below
// 0xFFEE, so comparing units would put it first.
TEST(DomainListSearchTest, NamesSortByCodePointsAndFavouritesLiftWithinTheOrder)
{
    const auto three = [](bool betaFavourite) {
        return QList<DomainRow>{site(QStringLiteral("zeta"), {}, {}, {}, false),
                                site(QStringLiteral("beta"), {}, {}, {}, false, betaFavourite),
                                site(QStringLiteral("Alpha"), {}, {}, {}, false)};
    };
    auto rows = three(false);
    DomainListSearch::sort(rows, {QStringLiteral("Domain"), true});
    EXPECT_EQ(names(rows), (QStringList{"zeta", "beta", "Alpha"}));
    // Sorts the list left by the previous call; the names differ, so the incoming order has no
    // influence on the result.
    DomainListSearch::sort(rows, {QStringLiteral("Domain"), false});
    EXPECT_EQ(names(rows), (QStringList{"Alpha", "beta", "zeta"}));
    // Beta moves to the front while zeta and Alpha keep their reversed order behind it.
    rows = three(true);
    DomainListSearch::sort(rows, {QStringLiteral("Domain"), true});
    EXPECT_EQ(names(rows), (QStringList{"beta", "zeta", "Alpha"}));

    // "Z" is 0x5A and "a" is 0x61, so upper case comes first; a text that is the start of a longer
    // one comes before it.
    EXPECT_TRUE(DomainListSearch::textBefore(QStringLiteral("Zulu"), QStringLiteral("alpha")));
    EXPECT_TRUE(DomainListSearch::textBefore(QStringLiteral("shop"), QStringLiteral("shop2")));
    // A decomposed é is the same text as the composed one.
    EXPECT_FALSE(DomainListSearch::textBefore(QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301")));
    // Asked in both directions, because two texts are equal only when neither comes before the
    // other.
    EXPECT_FALSE(DomainListSearch::textBefore(QStringLiteral("cafe\u0301"), QStringLiteral("caf\u00e9")));
    // A character beyond the basic plane sorts after every one inside it.
    EXPECT_TRUE(DomainListSearch::textBefore(QStringLiteral("\uffee"), QString::fromUcs4(U"\U0001F600")));
}

struct SearchCase
{
    QString query;
    QStringList kept;
};

// Terms are split at spaces, matched without regard to case, and may occur in any order or run
// together: "blog my" finds "myblog" but not "my-site", which lacks "blog". A tab is not a
// separator but part of a term, so it finds the name that contains one. A query of spaces alone
// has no terms and keeps every row.
TEST(DomainListSearchTest, SearchKeepsNamesHoldingEveryTermWithoutTheTopLevelDomain)
{
    const QList<std::shared_ptr<ValetSite>> sites{
        std::make_shared<ValetSite>(QStringLiteral("my-blog"), QStringLiteral("test"), QStringLiteral("/s/my-blog"),
                                    std::nullopt, false),
        std::make_shared<ValetSite>(QStringLiteral("blog-my"), QStringLiteral("test"), QStringLiteral("/s/blog-my"),
                                    std::nullopt, false),
        std::make_shared<ValetSite>(QStringLiteral("myblog"), QStringLiteral("test"), QStringLiteral("/s/myblog"),
                                    std::nullopt, false),
        std::make_shared<ValetSite>(QStringLiteral("my-site"), QStringLiteral("test"), QStringLiteral("/s/my-site"),
                                    std::nullopt, false),
        std::make_shared<ValetSite>(QStringLiteral("tab\tname"), QStringLiteral("test"), QStringLiteral("/s/tab"),
                                    std::nullopt, false),
    };
    // A proxy whose target names the search term is not found by it.
    const QList<std::shared_ptr<ValetProxy>> proxies{std::make_shared<ValetProxy>(
        QStringLiteral("vite"), QStringLiteral("test"), QStringLiteral("http://blog.test:5173"))};
    DomainListSearch search;
    search.setLists(sites, proxies);
    // Sites come first and proxies after them, each in the order given. This is an assertion that
    // stops the test, since the cases below rely on that order.
    ASSERT_EQ(names(search.rows()), (QStringList{"my-blog", "blog-my", "myblog", "my-site", "tab\tname", "vite"}));

    const QList<SearchCase> cases{
        {QStringLiteral("Blog"), {"my-blog", "blog-my", "myblog"}},
        {QStringLiteral("my blog"), {"my-blog", "blog-my", "myblog"}},
        {QStringLiteral("blog my"), {"my-blog", "blog-my", "myblog"}},
        {QStringLiteral("test"), {}},
        {QStringLiteral("   "), {"my-blog", "blog-my", "myblog", "my-site", "tab\tname", "vite"}},
        {QString(), {"my-blog", "blog-my", "myblog", "my-site", "tab\tname", "vite"}},
        {QStringLiteral("\t"), {"tab\tname"}},
        {QStringLiteral("MY-S"), {"my-site"}},
    };
    // One search object serves all the cases, so each query has to start from the full lists: the
    // blank query brings back all six rows right after "test" kept none.
    for (const auto &c : cases)
        EXPECT_EQ(names(search.filtered(c.query)), c.kept) << c.query.toStdString();

    // With no lists set, both a term and a null query give an empty list, and sorting that is
    // harmless.
    const DomainListSearch empty;
    EXPECT_TRUE(empty.filtered(QStringLiteral("x")).isEmpty());
    auto none = empty.filtered(QString());
    DomainListSearch::sort(none, {QStringLiteral("Domain"), true});
    EXPECT_TRUE(none.isEmpty());
}

// A search that keeps the rows of the one before hands out that list again, until new lists come.
TEST(DomainListSearchTest, TheSameRowsAreTheSameListUntilNewListsCome)
{
    const auto make = [](const QString &name) {
        return std::make_shared<ValetSite>(name, QStringLiteral("test"), QStringLiteral("/s/") + name, std::nullopt,
                                           false);
    };
    const QList<std::shared_ptr<ValetSite>> first{make(QStringLiteral("blog")), make(QStringLiteral("shop"))};
    DomainListSearch search;
    search.setLists(first, {});
    // Holding this copy keeps its storage alive, so the sharing check below compares against a
    // list that still exists. Both "b" and "bl" keep just blog, and isSharedWith is true only for
    // the same storage, not for equal contents.
    const auto blog = search.filtered(QStringLiteral("b"));
    EXPECT_TRUE(search.filtered(QStringLiteral("bl")).isSharedWith(blog));
    // A query that keeps other rows must not get the earlier list back.
    EXPECT_EQ(names(search.filtered(QStringLiteral("s"))), QStringList{QStringLiteral("shop")});

    // Same names but new objects, so comparing names could not reveal a stale result; the last
    // check compares the pointers instead.
    const QList<std::shared_ptr<ValetSite>> scanned{make(QStringLiteral("blog")), make(QStringLiteral("shop"))};
    search.setLists(scanned, {});
    const auto again = search.filtered(QStringLiteral("b"));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first(), scanned.first()) << "the new scan's row, not the old one";
}

} // namespace
