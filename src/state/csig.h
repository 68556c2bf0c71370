#pragma once
// The signature engine: which signature file, its body, the current tagline, and the open tagline
// database. Its methods work on the main window's form state.
#include "engine/engine.h"
#include "engine/shuffle.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pemlyn {

class AppContext;

class cSig {
  public:
    explicit cSig(AppContext& app) : app_(app) {}

    QString SigFileName;
    QString Signature;
    QString Tag;
    QDateTime LastSaved;
    QString DBFileName;
    int16_t DBIsOpen = 0;  // -1 true, 0 false

    // Tagline database.
    void CreateDB(const QString& newFN);
    void OpenDB(const QString& dbFN);
    void CloseDB();
    // The walk that OpenDB leaves out in a pick-only run, for when such a run opens its window after
    // all: an index out of order is rebuilt, a damaged file is said and closed as OpenDB does.
    void CheckDBOrder();
    // "Sorry, you must first select a database.": every command that needs an open database says it.
    void ReportNoDatabase();

    // Database menu: rebuilds the open database with its taglines numbered 1 to n in text order.
    void SortDB();

    // Tagline editor, on the open table recordset. AddNew starts the pending record that SaveNewTag
    // writes with the editor box's text; PasteTag finds the list's text and remembers that record for
    // SaveTagEdits; DeleteTag deletes the list's text. The database's refusals are thrown to the
    // caller (PemlynError); PasteTag and DeleteTag report a text that is not stored themselves.
    void AddNew();
    void SaveNewTag();
    void PasteTag();
    void SaveTagEdits();
    // False when the list's text is not stored: nothing was deleted, and the box has been shown.
    // A deleted tagline is kept for UndoDelete until the program ends.
    bool DeleteTag();
    // Whether a tagline deleted in this run from the open database can be brought back.
    bool CanUndoDelete() const;
    // Adds the tagline deleted last from the open database again (it gets a new number) and says
    // which; empty when there is none. Deletes are undone last first, one a call. A text stored again
    // meanwhile is not added twice (`storedAgain`). A refusal of the database is thrown and the
    // tagline stays waiting. Works on a copy of the table recordset, so that a pending new record
    // stays pending.
    struct UndoneDelete {
        QString text;
        bool storedAgain = false;
    };
    std::optional<UndoneDelete> UndoDelete();

    // The stored text of another record that the text would duplicate (letter case ignored), or
    // empty; the record being edited does not count. Works on a copy, so that a pending new
    // record stays pending.
    std::optional<QString> StoredDuplicate(const QString& text, bool editing) const;

    // Signature record and files.
    void ReadTag();
    void StripSig();
    void SaveSig();

    // Tag picker. True when a tagline was picked; false when nothing changed (the box has been shown),
    // and then nothing is to be written either.
    bool ChangeTag();
    // With "Shuffle": the pick that ChangeTag showed is used up in the round, just before SaveSig
    // writes it (true when it was), and given back when the signature file could not be written.
    bool TakeShufflePick();
    void GiveShufflePickBack();

    // For tests and the database menu that works on the open table directly.
    const std::shared_ptr<engine::Recordset>& recordset() const { return TaglineRS; }
    // The open database, for the commands that take taglines in and out as a whole.
    const std::shared_ptr<engine::Database>& database() const { return TaglineDB; }

  private:
    friend class cSigTestAccess;
    AppContext& app_;

    std::shared_ptr<engine::Workspace> TaglineWS;
    std::shared_ptr<engine::Database> TaglineDB;
    std::shared_ptr<engine::Recordset> TaglineRS;
    std::shared_ptr<engine::TableDef> TaglineTD;
    std::shared_ptr<engine::Field> TaglineFld;
    std::shared_ptr<engine::Index> TaglineIdx;

    // The stored text of the record PasteTag located: the text, not the record's place, so that
    // SaveTagEdits finds it whatever moved the recordset in between.
    QString PastedTag;

    // "Shuffle": the pick shown and not yet written, with its text; and the demonstration's place in
    // the order, which it walks without using the round up.
    std::optional<engine::ShufflePlace> shufflePending_;
    QString shufflePendingTag_;
    std::optional<engine::ShufflePlace> shuffleTaken_;
    std::optional<engine::ShufflePlace> shufflePreview_;

    // The taglines deleted in this run, last on top, each with the database it was deleted from.
    struct DeletedTag {
        QString database;
        QString text;
    };
    std::vector<DeletedTag> DeletedTags;
};

}  // namespace pemlyn
