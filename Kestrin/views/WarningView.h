#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// One diagnostic warning as a card: an orange bandage beside the bold title, the paragraphs
// under it and, when the warning has a documentation page, "Learn More", which opens it in the
// browser. Title and paragraphs are localization keys; their texts may hold inline Markdown.
class WarningView : public QWidget
{
    Q_OBJECT

public:
    WarningView(const QString &title, const QStringList &paragraphs, const std::optional<QString> &documentationUrl,
                QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    const QList<QLabel *> &paragraphLabels() const { return m_paragraphs; }
    // None without a documentation address.
    QPushButton *learnMoreButton() const { return m_learnMore; }

    // Opens the documentation page; an address that is no valid URL opens nothing.
    void openDocumentation() const;

private:
    std::optional<QString> m_documentationUrl;
    QLabel *m_title;
    QList<QLabel *> m_paragraphs;
    QPushButton *m_learnMore = nullptr;
};
