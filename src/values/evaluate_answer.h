// Evaluation of a typed answer as an expression: numbers, names, + - * /,
// parentheses and unary signs. The whole text is compiled first, so a
// syntax error comes before any name is looked up; names are then resolved
// left to right as evaluation reaches them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/error_channel.h"
#include "core/value.h"

namespace zephranol {

// Looks up a name (already in upper case). The resolver raises its own
// "Variable does not exist" error; nothing means the evaluation stops.
using NameResolver = std::function<std::optional<Value>(const std::string& upperName)>;

// The value of `text`, or nothing when the run is ending. A text that is not
// an expression raises BASE 7/1449 with operation "&" and the text as its
// argument; the handler's value becomes the answer.
std::optional<Value> evaluateAnswer(ErrorChannel& errors, std::string_view text,
                                    const NameResolver& resolve);

// Whether evaluating `text` is nothing but looking up the one name it spells
// (in upper case): a name alone, with no separator, number or operator.
bool isPlainName(std::string_view text);

// Raises the syntax error for `text` as evaluateAnswer does (also used for
// an invalid assignment target).
std::optional<Value> raiseSyntaxError(ErrorChannel& errors, std::string_view text);

}  // namespace zephranol
