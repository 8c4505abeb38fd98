#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QAbstractButton;
class QLabel;
QT_END_NAMESPACE

namespace toravel {

class RadioChoices;

namespace notes_ui {

// Who sees a note and who may change it, as the sharing dialog edits it.
struct Sharing {
    QString visibility = QStringLiteral("private");
    QStringList readers;
    QStringList writers;
};

// A member the note can be shared with.
struct Member {
    QString userId;
    QString name; // the userId when the membership has no name
};

// "Qui voit cette note ?": private, the household, or chosen members, each of whom may read
// or also change the note. Nothing changes until "Enregistrer".
class NoteShareDialog : public QDialog {
    Q_OBJECT
public:
    NoteShareDialog(Sharing sharing, QList<Member> members, QWidget *parent = nullptr);

    // What was chosen: readers and writers only for "selected".
    Sharing chosen() const;
    RadioChoices *choices() const { return _choices; }

private:
    // One member's line, made once and shown as the choices stand.
    struct Row {
        QAbstractButton *tick;
        QLabel *right;
        QAbstractButton *writes;
    };
    void showMembers();
    void fitHeight();

    Sharing _sharing;
    QList<Member> _members;
    RadioChoices *_choices;
    QWidget *_people;
    QList<Row> _rows;
};

} // namespace notes_ui
} // namespace toravel
