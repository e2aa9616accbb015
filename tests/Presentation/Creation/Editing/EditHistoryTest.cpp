/*
 * Tests EditHistory, the undo and redo store of MemeDocument snapshots, together with
 * TextEditing's equality. record() saves the document as it was before an edit. undo() and redo()
 * take the document now shown, return the snapshot to show instead, and push the current one onto
 * the opposite stack. An optional adjustment key merges consecutive records that share it into one
 * undo step. Equality compares the key as well as the stacks.
 */
#include "Presentation/Creation/Editing/EditHistory.h"
#include "Presentation/Creation/Editing/TextEditing.h"

#include <gtest/gtest.h>

using Domain::MemeDocument;
using Presentation::EditHistory;
using Presentation::TextEditing;

namespace {

// Document n: one caption reading n, so documents differ by number.
MemeDocument document(int n)
{
    // Fixed document and layer ids make two calls with the same n compare equal, so snapshots are
    // checked by value.
    MemeDocument result{QUuid(0x1234, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), Domain::MemeBackground::photo("background.jpg"),
                        Domain::MemeStyle::freeform, {}, Support::Date{}, std::nullopt, std::nullopt};
    // The document starts with no layers, so this caption becomes layer 0.
    result.addText(QString::number(n));
    result.layers[0].id = QUuid(0x5678, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1); // equal numbers give equal documents
    return result;
}

// Gives "none" when undo or redo returned nothing, and "?" when the first layer has no text.
QString number(const std::optional<MemeDocument>& doc)
{
    if (!doc)
        return QStringLiteral("none");
    return doc->layers.value(0).text().value_or(QStringLiteral("?"));
}

// Counts the undo steps by undoing all of them on a copy.
int undoSteps(EditHistory history)
{
    // The history arrives by value, so undoing here leaves the caller's history untouched. The
    // document passed to undo does not affect the count.
    int steps = 0;
    while (history.undo(document(-1)))
        ++steps;
    return steps;
}

} // namespace

TEST(EditHistory, KeepsTheFiftyNewestUndoSnapshots)
{
    EditHistory history;
    // Fifty-one records, documents 0 to 50, which is one more than the history keeps.
    for (int n = 0; n <= 50; ++n)
        history.record(document(n));
    QStringList restored;
    // Undo walks newest first from 50 down to 1, then returns nullopt. Document 0 was dropped when
    // the 51st snapshot arrived.
    while (auto doc = history.undo(document(99)))
        restored.append(number(doc));
    ASSERT_EQ(restored.size(), 50);
    EXPECT_EQ(restored.first(), QStringLiteral("50"));
    EXPECT_EQ(restored.last(), QStringLiteral("1")) << "the very first snapshot is gone";
}

TEST(EditHistory, UndoAndRedoSwapSnapshotsWithTheCurrentDocument)
{
    EditHistory history;
    EXPECT_FALSE(history.canUndo());
    // With nothing recorded, both undo and redo return nullopt.
    EXPECT_EQ(history.undo(document(1)), std::nullopt);
    EXPECT_EQ(history.redo(document(1)), std::nullopt);

    history.record(document(0)); // the edit turned D0 into D1
    // Undo returns the recorded D0 and keeps the passed D1 for redo. Redo then returns that D1 and
    // puts D0 back on the undo stack.
    EXPECT_EQ(number(history.undo(document(1))), QStringLiteral("0"));
    EXPECT_FALSE(history.canUndo());
    EXPECT_TRUE(history.canRedo());
    EXPECT_EQ(number(history.redo(document(0))), QStringLiteral("1"));
    EXPECT_TRUE(history.canUndo());
    EXPECT_FALSE(history.canRedo());

    history.undo(document(1));
    history.record(document(0));
    EXPECT_FALSE(history.canRedo()) << "a new edit after an undo discards the redo stack";
}

TEST(EditHistory, CoalescesRunsOfOneAdjustment)
{
    using Key = std::optional<QString>;
    const Key none;
    const Key volume = QStringLiteral("sound-volume");
    const Key start = QStringLiteral("sound-start");
    struct Case {
        const char* name;
        QList<Key> keys;
        int steps;
    };
    // A run is a series of consecutive records sharing a non-empty key. Three volume records make
    // one step. A different key or a keyless record in between breaks the run. Keyless records are
    // each a step, even when adjacent.
    const Case cases[] = {
        {"one run", {volume, volume, volume}, 1},
        {"another key ends the run", {volume, start, volume}, 3},
        {"an ordinary edit ends the run", {volume, none, volume}, 3},
        {"ordinary edits never coalesce", {none, none}, 2},
        {"an ordinary edit then a run", {none, volume, volume}, 2},
    };
    for (const Case& c : cases) {
        EditHistory history;
        int n = 0;
        for (const Key& key : c.keys)
            history.record(document(n++), key);
        EXPECT_EQ(undoSteps(history), c.steps) << c.name;
    }

    // The run's undo point is the document before its first step.
    EditHistory run;
    // The second record of the run is merged away, so undo goes from document 2 straight back to
    // 0, skipping 1.
    run.record(document(0), volume);
    run.record(document(1), volume);
    EXPECT_EQ(number(run.undo(document(2))), QStringLiteral("0"));
}

TEST(EditHistory, AnUndoEndsARun)
{
    const std::optional<QString> volume = QStringLiteral("sound-volume");
    EditHistory history;
    history.record(document(0), volume);
    history.record(document(1), volume);
    // The undo clears the run's key, so the next volume record starts a new step instead of
    // extending the undone run. The two records after it then merge into that one step.
    history.undo(document(2));
    history.record(document(0), volume);
    history.record(document(3), volume);
    EXPECT_EQ(undoSteps(history), 1) << "the adjustment after the undo is one new step";

    // The redo does not bring back the key the undo cleared.
    EditHistory redone;
    redone.record(document(0), volume);
    // After this undo and redo the key stays cleared, so the record that follows is a second step
    // rather than part of the first.
    redone.undo(document(1));
    redone.redo(document(0));
    redone.record(document(1), volume);
    EXPECT_EQ(undoSteps(redone), 2);
}

TEST(EditHistory, EqualityIncludesTheAdjustingKey)
{
    EditHistory plain;
    EditHistory keyed;
    plain.record(document(0));
    keyed.record(document(0), QStringLiteral("sound-start"));
    // Only the key differs between these two histories, so their inequality shows the key takes
    // part in equality.
    EXPECT_NE(plain, keyed);
    EditHistory same;
    same.record(document(0));
    EXPECT_EQ(plain, same);
    EXPECT_EQ(EditHistory(), EditHistory());
}

TEST(TextEditing, IdentityIsTheLayerAndEqualityComparesEveryField)
{
    const QUuid layer = QUuid::createUuid();
    const TextEditing existing(layer, QStringLiteral("hi"), Domain::TextStyle::classic(), false, QStringLiteral("TOP"));
    // These two differ only in the fourth argument, the new-layer flag. Both take their id from
    // the layer.
    const TextEditing fresh(layer, QStringLiteral("hi"), Domain::TextStyle::classic(), true, QStringLiteral("TOP"));
    EXPECT_NE(existing, fresh);
    EXPECT_EQ(existing.id(), fresh.id());

    // Each field is changed alone on a copy: the text, the style's size, and finally the
    // placeholder (nullopt instead of "TOP"). Each change breaks equality.
    TextEditing typed = existing;
    EXPECT_EQ(typed, existing);
    typed.text = QStringLiteral("hi there");
    EXPECT_NE(typed, existing);
    typed = existing;
    typed.style.size = 0.2;
    EXPECT_NE(typed, existing);
    EXPECT_NE(existing, TextEditing(layer, QStringLiteral("hi"), Domain::TextStyle::classic(), false, std::nullopt));
}
