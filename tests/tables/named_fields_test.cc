// Names resolving to fields of the current table or run variables, and field
// access through a name held as text.
#include "table_test_support.h"
#include "tables/named_fields.h"

namespace zephranol {
namespace {

using namespace zephranol::tabletest;

// Looks names up against a one-record table and a set of run variables. Reading tries the current
// table's fields first and the variables second, while writing goes through a qualifier, either
// FIELD or a slot letter, to a field. Names match in either case, and a name that is not found
// goes to the error handler, which may ask for another try.
class NamedFields : public TableFixture {
 protected:
  void SetUp() override {
    createTable("iij", {field("MATR1", 'N', 19, 8), field("MATR2", 'N', 19, 8)});
    slots.appendBlank();
    slots.putField(2, NumValue::dbl(1.5, 10, 2));
  }
  RunVariables variables;
};

TEST_F(NamedFields, FieldOfTheCurrentTableComesBeforeAVariable) {
  // MATR2 exists both as a field holding 1.5 and as a variable holding 7, so the value read shows
  // which one wins.
  variables.assign("MATR2", integer(7));
  variables.assign("VROW", integer(3));
  auto field = readNamedField(slots, variables, errors, "matr2");
  ASSERT_TRUE(field);
  // The value was put with 2 decimals but comes back with the field's 8.
  EXPECT_EQ(std::get<NumValue>(*field), NumValue::dbl(1.5, 10, 8));
  auto variable = resolveName(slots, variables, errors, "vrow");
  ASSERT_TRUE(variable);
  EXPECT_EQ(numberOf(*variable), 3);
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(NamedFields, UnknownNameRaisesVariableDoesNotExistWithRetry) {
  int calls = 0;
  handler.answer = [&](RunError& e) -> Value {
    if (++calls == 1) {
      // The handler creates the variable before it answers, so the repeated lookup succeeds and no
      // second error is raised. Returning canRetry answers yes only if the error offers a retry.
      variables.assign("LATE", integer(4));
      return e.canRetry;
    }
    return false;
  };
  auto v = resolveName(slots, variables, errors, "late");
  ASSERT_TRUE(v);
  EXPECT_EQ(numberOf(*v), 4);
  ASSERT_EQ(handler.raised.size(), 1u);
  // The message carries the name in upper case, although it was asked for as "late".
  EXPECT_EQ(formatErrorMessage(handler.raised[0]), "Error BASE/1003  Variable does not exist: LATE");
}

TEST_F(NamedFields, EmptyNameIsASyntaxError) {
  handler.answer = [&](RunError&) -> Value { return NoValue{}; };
  (void)readNamedField(slots, variables, errors, "");
  ASSERT_EQ(handler.raised.size(), 1u);
  const RunError& e = handler.raised[0];
  EXPECT_EQ(formatErrorMessage(e), "Error BASE/1449  Syntax error: &");
  ASSERT_EQ(e.args.size(), 1u);
  EXPECT_EQ(textOf(e.args[0]), "");
}

TEST_F(NamedFields, WriteThroughFieldQualifier) {
  writeNamedField(slots, errors, "FIELD", "matr1", NumValue::dbl(2.25, 10, 2));
  EXPECT_EQ(numberOf(slots.getField(1)), 2.25);
  EXPECT_TRUE(handler.raised.empty());
}

TEST_F(NamedFields, WriteToAMissingFieldCreatesNoVariable) {
  handler.answer = [&](RunError&) -> Value {
    // Asking for the run's end lets the call return instead of trying the name again.
    errors.requestEnd(1);
    return false;
  };
  writeNamedField(slots, errors, "FIELD", "nosuch", integer(1));
  ASSERT_EQ(handler.raised.size(), 1u);
  EXPECT_EQ(formatErrorMessage(handler.raised[0]),
            "Error BASE/1003  Variable does not exist: NOSUCH");
  EXPECT_TRUE(handler.raised[0].canRetry);
}

TEST_F(NamedFields, WriteThroughSlotLetterKeepsTheCurrentSlot) {
  slots.selectSlot(2);
  // Letter A means slot 1; the write goes there while slot 2 stays current.
  writeNamedField(slots, errors, "A", "MATR1", integer(5));
  EXPECT_EQ(slots.currentSlot(), 2);
  slots.selectSlot(1);
  EXPECT_EQ(numberOf(slots.getField(1)), 5);
  EXPECT_TRUE(handler.raised.empty());
}

}  // namespace
}  // namespace zephranol
