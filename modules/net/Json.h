#pragma once
// Reading JSON text that comes from outside: service answers, JSON held in a
// text field of a record, records kept in a store. Every such text is read
// here, with the service's key order kept, its depth and size checked first.
#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <cstddef>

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
// Texts longer than this (the largest answer read in memory) are refused as
// NotJson before they are read.
constexpr std::size_t kMaxJsonBytes = 64 * 1024 * 1024;

// Any JSON value; NotJson with the reader's description otherwise.
JsonParse parseJson(const char *text, std::size_t size);
JsonParse parseJson(const QByteArray &text);
// As parseJson, and NotObject for valid JSON that is not an object.
JsonParse parseJsonObject(const char *text, std::size_t size);
JsonParse parseJsonObject(const QByteArray &text);

// Truth of a value: false, null, 0, "", [] and {} are false, anything else true.
bool isTrue(const Json &value);
// Truth of obj[key]; `absent` when obj is not an object or lacks the key.
bool isTrue(const Json &obj, const char *key, bool absent);

} // namespace net
