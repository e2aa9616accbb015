#pragma once

#include <QObject>
#include <initializer_list>
#include <utility>

// Observation for view models: each state field is a Q_PROPERTY with a NOTIFY signal.
//   assign(this, m_items, items, &Model::itemsChanged);     // equal value: no signal
//   mutate(this, m_items, [](auto& l) { l.append(x); }, &Model::itemsChanged);   // always notifies
//   derive(this, {&Model::aChanged, &Model::bChanged}, &Model::sumChanged);     // in the constructor
namespace Support::Observation {

template<typename Owner, typename T, typename U>
bool assign(Owner* owner, T& field, U&& value, void (Owner::*changed)())
{
    if (field == value)
        return false;
    field = std::forward<U>(value);
    Q_EMIT(owner->*changed)();
    return true;
}

template<typename Owner, typename T, typename Edit>
void mutate(Owner* owner, T& field, Edit&& edit, void (Owner::*changed)())
{
    std::forward<Edit>(edit)(field);
    Q_EMIT(owner->*changed)();
}

template<typename Owner>
void derive(Owner* owner, std::initializer_list<void (Owner::*)()> inputs, void (Owner::*derived)())
{
    for (auto input : inputs)
        QObject::connect(owner, input, owner, derived);
}

} // namespace Support::Observation
