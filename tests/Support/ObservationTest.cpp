/*
 * Checks the Observation helpers on a small model. assign notifies only on a real change, mutate
 * notifies after every in-place edit, and derive makes sumChanged follow both aChanged and
 * itemsChanged.
 */
#include "Support/Observation.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(int a READ a NOTIFY aChanged)
    Q_PROPERTY(QList<int> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(int sum READ sum NOTIFY sumChanged)
public:
    Model() { Support::Observation::derive(this, {&Model::aChanged, &Model::itemsChanged}, &Model::sumChanged); }
    int a() const { return m_a; }
    QList<int> items() const { return m_items; }
    int sum() const { return m_a + int(m_items.size()); }
    void setA(int v) { Support::Observation::assign(this, m_a, v, &Model::aChanged); }
    void append(int v) { Support::Observation::mutate(this, m_items, [v](auto& l) { l.append(v); }, &Model::itemsChanged); }
    void touch() { Support::Observation::mutate(this, m_items, [](auto&) {}, &Model::itemsChanged); }
Q_SIGNALS:
    void aChanged();
    void itemsChanged();
    void sumChanged();

private:
    int m_a = 0;
    QList<int> m_items;
};
} // namespace

TEST(Observation, NotifiesOnChangeInPlaceEditsAndDerivedInputs)
{
    Model model;
    QSignalSpy a(&model, &Model::aChanged);
    QSignalSpy items(&model, &Model::itemsChanged);
    QSignalSpy sum(&model, &Model::sumChanged);
    // Assigning the current value, 0, must emit nothing.
    model.setA(0);
    EXPECT_EQ(a.count(), 0);
    model.setA(2);
    EXPECT_EQ(a.count(), 1);
    model.append(1);
    // touch changes nothing but still counts as an edit, which brings items to 2.
    model.touch();
    EXPECT_EQ(items.count(), 2);
    // sum fires once for each input signal: once from setA(2) and twice from the list edits.
    EXPECT_EQ(sum.count(), 3);
}

#include "ObservationTest.moc"
