#pragma once
// Making a new set of books: its name, where its files go, the schema script, and
// the first administrator who can log into it.

#include <ui/form.h>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class Tcreate_db_f : public Form {
    Q_OBJECT
public:
    explicit Tcreate_db_f(QWidget *owner = nullptr);
    QLineEdit *Edit1, *Edit2, *Edit3;
    QToolButton *SpeedButton1, *SpeedButton2;
    QLineEdit *AdminUser, *AdminPass, *AdminPass2;
    QPushButton *Button1, *Button2;
    QLabel *EngineNote;

    void Button1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Edit1Change();
    // The boxes of the data and log paths show where the set of books will be kept.
    void FillPaths();
    bool CheckInput();
    bool CheckDataBaseExists(const QString &name);
    QString databaseName() const;
    // The schema script: "db.dll" beside the program, or a file the user picks.
    // Returns false when the user cancelled the choice.
    bool loadScript(QString &script);
};

extern QPointer<Tcreate_db_f> create_db_f;
