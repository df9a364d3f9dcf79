#include "domain-list/DomainListModel.h"
#include "valet/ValetSite.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// What the model told its views during one reload.
struct Told
{
    int resets = 0;
    int removed = 0;
    int inserted = 0;
    bool operator==(const Told &other) const = default;
};

void PrintTo(const Told &told, std::ostream *out)
{
    *out << told.resets << " resets, " << told.removed << " removals, " << told.inserted << " insertions";
}

QList<DomainRow> sites(int count)
{
    QList<DomainRow> rows;
    for (int i = 0; i < count; ++i) {
        const auto name = QStringLiteral("site-%1").arg(i);
        rows.append(std::make_shared<ValetSite>(name, QStringLiteral("test"), QStringLiteral("/s/") + name,
                                                std::nullopt, false));
    }
    return rows;
}

// The rows of `all` at these places.
QList<DomainRow> at(const QList<DomainRow> &all, const QList<int> &places)
{
    QList<DomainRow> rows;
    for (const int place : places)
        rows.append(all.at(place));
    return rows;
}

QList<int> every(int from, int to, int step = 1)
{
    QList<int> places;
    for (int place = from; place < to; place += step)
        places.append(place);
    return places;
}

// Rows that drop out or come back in their order are told as the runs removed or inserted, so
// that the views keep their selection and current row; the same rows as nothing; anything else,
// or more runs than it pays to tell one by one, as a reset. Whatever is told, the model shows the
// rows it was given.
TEST(DomainListModelTest, AReloadTellsOnlyWhatChangedAndEndsWithTheRowsGiven)
{
    const auto all = sites(200);
    const struct
    {
        const char *name;
        QList<int> before;
        QList<int> after;
        Told told;
    } cases[] = {
        {"the same rows", every(0, 200), every(0, 200), {}},
        {"rows dropped at both ends and inside",
         every(0, 200),
         every(10, 50) + every(100, 150) + every(160, 190),
         {0, 4, 0}},
        {"the last rows dropped", every(0, 200), every(0, 100), {0, 1, 0}},
        {"every row dropped", every(0, 200), {}, {0, 1, 0}},
        {"rows back at the start and in between",
         QList<int>{50, 100, 150},
         QList<int>{0, 50, 60, 70, 100, 150},
         {0, 0, 2}},
        {"rows back in their places", QList<int>{1, 5, 9}, every(0, 12), {0, 0, 4}},
        {"every row back", {}, every(0, 200), {0, 0, 1}},
        {"a new order", every(0, 200), every(0, 200).mid(100) + every(0, 100), {1, 0, 0}},
        {"rows dropped and others back", every(0, 100), every(50, 150), {1, 0, 0}},
        {"too many runs dropped", every(0, 200), every(0, 200, 2), {1, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DomainListModel model(QStringList{QStringLiteral("DOMAIN")});
        model.reload(at(all, c.before));
        Told told;
        QObject::connect(&model, &DomainListModel::modelReset, [&] { ++told.resets; });
        QObject::connect(&model, &DomainListModel::rowsRemoved, [&] { ++told.removed; });
        QObject::connect(&model, &DomainListModel::rowsInserted, [&] { ++told.inserted; });
        const auto after = at(all, c.after);
        model.reload(after);
        EXPECT_EQ(told, c.told);
        ASSERT_EQ(model.rowCount(), after.size());
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.row(row), after.at(row)) << row;
    }
}

} // namespace
