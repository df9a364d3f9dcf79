/*
 * Holds the tables that link Composer packages and marker files to framework names, and a search
 * of a project folder by those files. The package tables are only data here; the file search walks
 * the marker table and asks the active file system about each path. Each table is built on its
 * first use and lives until the program ends, so the references handed out stay valid.
 */
#include "valet/ProjectType.h"

#include "foundation/ActiveFileSystem.h"

const QList<QPair<QString, QString>> &commonProjectDependencies()
{
    static const QList<QPair<QString, QString>> table{
        {QStringLiteral("laravel/framework"), QStringLiteral("Laravel")},
        {QStringLiteral("symfony/symfony"), QStringLiteral("Symfony")},
        {QStringLiteral("laravel/lumen"), QStringLiteral("Lumen")},
    };
    return table;
}

const QList<QPair<QString, QString>> &specificProjectDependencies()
{
    // Several packages may lead to one framework, as the two Zend entries do, so a framework name
    // is not a unique key here.
    static const QList<QPair<QString, QString>> table{
        {QStringLiteral("roots/bedrock-autoloader"), QStringLiteral("Bedrock")},
        {QStringLiteral("cakephp/app"), QStringLiteral("CakePHP")},
        {QStringLiteral("craftcms/craft"), QStringLiteral("Craft")},
        {QStringLiteral("drupal/core"), QStringLiteral("Drupal")},
        {QStringLiteral("flarum/core"), QStringLiteral("Flarum")},
        {QStringLiteral("tightenco/jigsaw"), QStringLiteral("Jigsaw")},
        {QStringLiteral("joomla/uri"), QStringLiteral("Joomla")},
        {QStringLiteral("brannoch/katana"), QStringLiteral("Katana")},
        {QStringLiteral("getkirby/cms"), QStringLiteral("Kirby")},
        {QStringLiteral("october/october"), QStringLiteral("OctoberCMS")},
        {QStringLiteral("sculpin/sculpin"), QStringLiteral("Sculpin")},
        {QStringLiteral("statamic/cms"), QStringLiteral("Statamic")},
        {QStringLiteral("wendlecott/wordpress-core"), QStringLiteral("WordPress")},
        {QStringLiteral("zendframework/zendframework"), QStringLiteral("Zend")},
        {QStringLiteral("zendframework/zend-mvc"), QStringLiteral("Zend")},
        {QStringLiteral("typo3/cms-core"), QStringLiteral("Typo3")},
        {QStringLiteral("slim/slim"), QStringLiteral("Slim")},
    };
    return table;
}

// Each marker starts with a slash because it is appended straight to the folder's path. Drupal and
// Typo3 are also looked for one level down, in "web" and "public", where a project may keep its
// web root.
const QList<QPair<QString, QStringList>> &projectMarkerFiles()
{
    static const QList<QPair<QString, QStringList>> table{
        {QStringLiteral("Drupal"),
         {QStringLiteral("/misc/drupal.js"), QStringLiteral("/core/lib/Drupal.php"),
          QStringLiteral("/web/misc/drupal.js"), QStringLiteral("/web/core/lib/Drupal.php")}},
        {QStringLiteral("WordPress"), {QStringLiteral("/wp-config.php"), QStringLiteral("/wp-config-sample.php")}},
        {QStringLiteral("Typo3"), {QStringLiteral("/typo3"), QStringLiteral("/public/typo3")}},
    };
    return table;
}

// One marker is enough, and the search stops at the first hit. A folder with both "wp-config.php"
// and "typo3" therefore counts as WordPress, which comes earlier in the table. For "/srv/blog" the
// first path tried is "/srv/blog/misc/drupal.js".
std::optional<QString> detectProjectTypeByFiles(const QString &path)
{
    auto &files = ActiveFileSystem::shared();
    for (const auto &[framework, markers] : projectMarkerFiles()) {
        for (const auto &marker : markers) {
            if (files.anyExists(path + marker))
                return framework;
        }
    }
    return std::nullopt;
}
