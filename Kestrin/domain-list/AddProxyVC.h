#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that proxies a domain name to an address.
class AddProxyVC : public QDialog
{
    Q_OBJECT

public:
    explicit AddProxyVC(QWidget *parent = nullptr);

    QLabel *textFieldTitle;
    QLabel *textFieldProxySubject;
    QLabel *textFieldDomainName;
    QLineEdit *inputProxySubject;
    QLineEdit *inputDomainName;
    QLabel *previewText;
    QCheckBox *buttonSecure;
    QPushButton *buttonCreateProxy;
    QPushButton *buttonCancel;
    QLabel *textFieldSecure;
    QLabel *textFieldError;

    // Shows the first error that applies, or hides the error line.
    bool validate(const QString &domainName, const QString &proxySubject);
    void inputsDidChange();
    void updatePreview();
    void createProxy();

private:
    void setUpTexts();
};
