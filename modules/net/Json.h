#pragma once
// Reading service answers: JSON with the service's key order kept.
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

namespace net
{

using Json = nlohmann::ordered_json;

struct JsonParse {
    enum Status { Ok, NotJson, NotObject };
    Status status = NotJson;
    Json value;    // the parsed value (also when it is not an object)
    QString error; // the reader's description when status != Ok
    bool ok() const { return status == Ok; }
};

// Arrays and objects nested deeper than this are refused as NotJson.
constexpr int kMaxJsonDepth = 512;

// Any JSON value; NotJson with the reader's description otherwise.
JsonParse parseJson(const QByteArray &text);
// As parseJson, and NotObject for valid JSON that is not an object.
JsonParse parseJsonObject(const QByteArray &text);

// Truth of a value: false, null, 0, "", [] and {} are false, anything else true.
bool isTrue(const Json &value);
// Truth of obj[key]; `absent` when obj is not an object or lacks the key.
bool isTrue(const Json &obj, const char *key, bool absent);

} // namespace net
