/*
 * Detects the framework of a web project from files and folders that exist at known places below
 * the project folder. The tests put single markers into an in-memory file system, ask
 * detectProjectTypeByFiles about one fixed project path, and compare the answer, where an empty
 * optional means no framework was recognised.
 */
#include "InMemoryFiles.h"
#include "QtPrinters.h"

#include "valet/ProjectType.h"

#include <gtest/gtest.h>

namespace {

const QString project = QStringLiteral("/Users/kes/Sites/blog");

TEST(ProjectTypeTest, TablesHoldEveryPackageAndMarker)
{
    // The sizes are pinned, so adding or dropping a package or marker has to be matched here.
    EXPECT_EQ(commonProjectDependencies().size(), 3);
    EXPECT_EQ(specificProjectDependencies().size(), 17);
    qsizetype markers = 0;
    for (const auto &[framework, paths] : projectMarkerFiles())
        markers += paths.size();
    EXPECT_EQ(markers, 8);
}

TEST(ProjectTypeTest, RecognisesAFrameworkByAnyOfItsMarkers)
{
    struct Row
    {
        QString marker;
        bool isFolder;
        std::optional<QString> framework;
    };
    const QList<Row> rows{
        {"/wp-config-sample.php", false, "WordPress"}, {"/public/typo3", true, "Typo3"},
        {"/web/core/lib/Drupal.php", false, "Drupal"}, {"/misc/drupal.js", false, "Drupal"},
        {"/index.php", false, std::nullopt},
    };
    for (const auto &row : rows) {
        InMemoryFiles files;
        if (row.isFolder)
            files.folder(project + row.marker);
        else
            files.text(project + row.marker, "<?php");
        EXPECT_EQ(detectProjectTypeByFiles(project), row.framework) << row.marker.toStdString();
    }
}

// The name blog-old begins with the project's own path, so a plain text prefix test would wrongly
// match it; the second file lies in the parent folder.
TEST(ProjectTypeTest, MarkersOutsideTheProjectFolderDoNotCount)
{
    InMemoryFiles files;
    files.text("/Users/kes/Sites/blog-old/wp-config.php", "<?php");
    files.text("/Users/kes/Sites/wp-config.php", "<?php");
    EXPECT_EQ(detectProjectTypeByFiles(project), std::nullopt);
}

} // namespace
