#pragma once

#include <QString>

// The verbs of the infinitive drill, each stored whole beside its infinitive;
// the two are paired by their index alone.
namespace brelo::wordform {

inline constexpr int verbCount = 74;
// Indices 0 to standardVerbCount - 1 form the standard set.
inline constexpr int standardVerbCount = 18;

// The verb at index 0..73 in its dictionary form; empty outside.
QString verb(int index);

// The infinitive of the verb at index 0..73; empty outside.
QString infinitive(int index);

} // namespace brelo::wordform
