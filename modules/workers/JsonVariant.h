#pragma once
// Lets a background task's result record travel in a QVariant, key order kept.
#include <QMetaType>
#include <QVariant>
#include <nlohmann/json.hpp>

Q_DECLARE_METATYPE(nlohmann::ordered_json)

inline QVariant jsonToVariant(const nlohmann::ordered_json &value)
{
    return QVariant::fromValue(value);
}

// The record a task returned; null when the variant holds no record.
inline nlohmann::ordered_json variantToJson(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<nlohmann::ordered_json>())
        return value.value<nlohmann::ordered_json>();
    return nullptr;
}
