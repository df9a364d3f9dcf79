#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that links a chosen folder as a site under a domain name.
class AddSiteVC : public QDialog
{
    Q_OBJECT

public:
    explicit AddSiteVC(QWidget *parent = nullptr);

    QLabel *textFieldTitle;
    QLabel *textFieldDomainName;
    // The chosen folder, shown as its path.
    QLineEdit *pathControl;
    QLineEdit *inputDomainName;
    QLabel *previewText;
    QCheckBox *buttonSecure;
    QPushButton *buttonCreateLink;
    QPushButton *buttonCancel;
    QLabel *textFieldSecure;
    QLabel *textFieldError;

    // Shows the first error that applies, or hides the error line.
    bool validate(const QString &domainName);
    void inputDidChange();
    void updatePreview();
    // Links the folder (after checking that it is still there) and reloads the list.
    void createLink();

private:
    void setUpTexts();
};
