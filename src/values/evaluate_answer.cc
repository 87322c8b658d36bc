// Typed answers as expressions. The text is compiled into a small tree in
// one pass over its tokens, and only a text that compiles is evaluated, so
// a syntax error never follows a name lookup.
#include "values/evaluate_answer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/base_errors.h"
#include "values/char_classes.h"
#include "values/num_arith.h"

namespace zephranol {

namespace {

// An answer is turned into a value in two steps: Compiler appends nodes to a vector while it reads
// the text, and Evaluator walks them from the root index. The grammar has three levels, expression
// for + and -, term for * and /, and factor for signs, parentheses, numbers and names, which is
// what gives the operators their precedence. A failed parse travels upward as index -1, a failed
// evaluation as an empty optional. Names stay as text in the tree until evaluation hands them to
// the caller's resolver.
enum class NodeKind { Number, Name, Add, Subtract, Multiply, Divide, Negate, Plus };

// `left` and `right` are positions in the node vector, which stay valid when it grows, as pointers
// would not; -1 means no operand. Negate and Plus use `left` alone.
struct Node {
  NodeKind kind;
  NumValue number;
  std::string name;
  int left = -1;
  int right = -1;
};

// A line break is no separator here, so one inside an answer makes it a syntax error.
bool isSeparator(char c) { return c == ' ' || c == '\t'; }

// A number constant: integers take the smallest kind that holds them,
// anything with a point is a Double with its written decimals.
NumValue numberConstant(std::string_view token) {
  std::size_t point = token.find('.');
  if (point == std::string_view::npos) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec == std::errc()) {
      // The token never carries a sign, so the upper bound is the only one to test: 2147483647 is
      // an int32, 2147483648 an int64.
      if (v <= std::numeric_limits<std::int32_t>::max()) {
        return NumValue::int32(static_cast<std::int32_t>(v), storedIntWidth(v));
      }
      return NumValue::int64(v, longWidth(v));
    }
  }
  // Integers too large for 64 bits arrive here as well and become a Double with 0 decimals.
  double d = 0.0;
  std::from_chars(token.data(), token.data() + token.size(), d);
  // "12.50" has 5 characters with the point at 2, which gives 2 decimals.
  auto decimals = point == std::string_view::npos ? 0 : token.size() - point - 1;
  return NumValue::dbl(d, floatWidth(d), static_cast<std::uint16_t>(decimals));
}

// Recursive descent over the text; every failure makes the whole text a
// syntax error.
class Compiler {
 public:
  explicit Compiler(std::string_view text) : text_(text) {}

  bool compile(std::vector<Node>& nodes, int& root) {
    nodes_ = &nodes;
    skipSeparators();
    root = expression();
    skipSeparators();
    // A valid start is not enough, the whole text must be used up: "1 2" parses the 1, stops
    // before the 2 and is refused.
    return root >= 0 && pos_ == text_.size();
  }

 private:
  void skipSeparators() {
    while (pos_ < text_.size() && isSeparator(text_[pos_])) ++pos_;
  }
  // The next significant character, or 0 at the end.
  char peek() {
    skipSeparators();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  int add(Node node) {
    nodes_->push_back(std::move(node));
    return static_cast<int>(nodes_->size()) - 1;
  }
  int binary(NodeKind kind, int left, int right) {
    if (left < 0 || right < 0) return -1;
    return add(Node{kind, {}, {}, left, right});
  }

  // The loop folds each new term into `left`, so operators of equal rank group from the left:
  // "8-3-2" becomes (8-3)-2, which is 3.
  int expression() {
    int left = term();
    for (char c = peek(); left >= 0 && (c == '+' || c == '-'); c = peek()) {
      ++pos_;
      left = binary(c == '+' ? NodeKind::Add : NodeKind::Subtract, left, term());
    }
    return left;
  }

  int term() {
    int left = factor();
    for (char c = peek(); left >= 0 && (c == '*' || c == '/'); c = peek()) {
      ++pos_;
      left = binary(c == '*' ? NodeKind::Multiply : NodeKind::Divide, left, factor());
    }
    return left;
  }

  // A sign applies to the next factor only, so "-2*3" is (-2)*3, and signs may be stacked as in
  // "--2". Parentheses add no node of their own; the inner expression's index is passed on.
  int factor() {
    char c = peek();
    if (c == '-' || c == '+') {
      ++pos_;
      int operand = factor();
      if (operand < 0) return -1;
      return add(Node{c == '-' ? NodeKind::Negate : NodeKind::Plus, {}, {}, operand, -1});
    }
    if (c == '(') {
      ++pos_;
      int inner = expression();
      if (inner < 0 || peek() != ')') return -1;
      ++pos_;
      return inner;
    }
    if (isDigit(c) || c == '.') return number();
    if (isNameStart(c)) return name();
    return -1;
  }

  // ".5" is accepted, but "5." leaves its point unread, which then fails the parse, as does the
  // second point of "1.2.3".
  int number() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    // A point belongs to the number only when a digit follows it.
    if (pos_ + 1 < text_.size() && text_[pos_] == '.' && isDigit(text_[pos_ + 1])) {
      ++pos_;
      while (pos_ < text_.size() && isDigit(text_[pos_])) ++pos_;
    }
    if (pos_ == start) return -1;  // a lone point
    return add(Node{NodeKind::Number, numberConstant(text_.substr(start, pos_ - start)), {}, -1, -1});
  }

  int name() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && isNameChar(text_[pos_])) ++pos_;
    // Names are upper-cased here, so the resolver receives "TOTAL1" for "total1" and need not
    // handle small letters.
    std::string upper(text_.substr(start, pos_ - start));
    for (char& ch : upper) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return add(Node{NodeKind::Name, {}, std::move(upper), -1, -1});
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Node>* nodes_ = nullptr;
};

// Division inside an answer: two integers that divide evenly stay an
// integer (8/4 is 2, not 2.00); everything else divides as evalDivide does.
std::optional<Value> divideAnswer(ErrorChannel& errors, const Value& a, const Value& b) {
  const auto* x = std::get_if<NumValue>(&a);
  const auto* y = std::get_if<NumValue>(&b);
  // The tests before the remainder must come first: % is undefined for a zero divisor and for the
  // smallest int64 with -1, whose quotient does not fit. Both cases go to evalDivide, as does 7/2
  // with its remainder of 1.
  if (x && y && x->isInteger() && y->isInteger() && y->integer != 0 &&
      !(x->integer == std::numeric_limits<std::int64_t>::min() && y->integer == -1) &&
      x->integer % y->integer == 0) {
    return Value{integerResult(x->integer / y->integer)};
  }
  return evalDivide(errors, a, b);
}

class Evaluator {
 public:
  Evaluator(ErrorChannel& errors, const std::vector<Node>& nodes, const NameResolver& resolve)
      : errors_(errors), nodes_(nodes), resolve_(resolve) {}

  // An operand without a value ends the evaluation at once: when the left side fails, the right
  // side is not evaluated and its names are not looked up.
  std::optional<Value> evaluate(int index) {
    const Node& node = nodes_[static_cast<std::size_t>(index)];
    switch (node.kind) {
      case NodeKind::Number:
        return Value{node.number};
      case NodeKind::Name:
        return resolve_(node.name);
      case NodeKind::Negate: {
        auto operand = evaluate(node.left);
        if (!operand) return std::nullopt;
        return evalNegate(errors_, *operand);
      }
      case NodeKind::Plus:
        // A plus sign hands its operand on unchanged, with no check of its type.
        return evaluate(node.left);
      default:
        break;
    }
    auto left = evaluate(node.left);
    if (!left) return std::nullopt;
    auto right = evaluate(node.right);
    if (!right) return std::nullopt;
    switch (node.kind) {
      case NodeKind::Add: return evalAdd(errors_, *left, *right);
      case NodeKind::Subtract: return evalSubtract(errors_, *left, *right);
      case NodeKind::Multiply: return evalMultiply(errors_, *left, *right);
      // Divide is the only kind that can still arrive here.
      default: return divideAnswer(errors_, *left, *right);
    }
  }

 private:
  ErrorChannel& errors_;
  const std::vector<Node>& nodes_;
  const NameResolver& resolve_;
};

}  // namespace

// The result is whatever raiseErrorForValue gives back, so a substituted value can stand in for
// the answer; the error carries the rejected text as its argument.
std::optional<Value> raiseSyntaxError(ErrorChannel& errors, std::string_view text) {
  RunError e = makeError(base::kLabel, gen::kSyntax, base::kSyntax, "&");
  e.args.push_back(Value{std::string(text)});
  e.canSubstitute = true;
  return errors.raiseErrorForValue(e);
}

// Nothing is trimmed: "A1" passes, while "1A", " A" and an empty text do not.
bool isPlainName(std::string_view text) {
  return !text.empty() && isNameStart(text.front()) &&
         std::all_of(text.begin(), text.end(), isNameChar);
}

std::optional<Value> evaluateAnswer(ErrorChannel& errors, std::string_view text,
                                    const NameResolver& resolve) {
  std::vector<Node> nodes;
  int root = -1;
  // An empty or blank text has no factor to read, so it too ends as a syntax error.
  if (!Compiler(text).compile(nodes, root)) return raiseSyntaxError(errors, text);
  return Evaluator(errors, nodes, resolve).evaluate(root);
}

}  // namespace zephranol
