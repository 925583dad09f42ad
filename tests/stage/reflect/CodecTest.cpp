// Math values as fields: their kind and name in the registry, the round trip through a value,
// and what a value of another kind is told.
#include <gtest/gtest.h>

#include <tuple>

#include "stage/reflect/Codec.h"

using namespace Stage;

namespace {

template <class T>
void ExpectMathCodec(T sample, ValueKind kind, const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(Codec<T>::Type().kind, kind);
  EXPECT_EQ(Codec<T>::Type().name, name);
  T back{};
  EXPECT_EQ(Codec<T>::From(Codec<T>::To(sample), back), "");
  EXPECT_TRUE(back == sample);
  EXPECT_EQ(Codec<T>::From(Value(std::string("x")), back), "expected a " + name + ", got string");
  EXPECT_EQ(Codec<T>::From(Value(), back), "expected a " + name + ", got null");
  EXPECT_TRUE(back == sample) << "a refused value leaves the field as it was";
}

TEST(CodecTest, MathValuesKeepTheirKindNameAndValue) {
  ExpectMathCodec(Vector2{1, 2}, ValueKind::Vector2, "Vector2");
  ExpectMathCodec(Vector3{1, 2, 3}, ValueKind::Vector3, "Vector3");
  ExpectMathCodec(Vector4{1, 2, 3, 4}, ValueKind::Vector4, "Vector4");
  ExpectMathCodec(Quaternion{0, 0, 0.6f, 0.8f}, ValueKind::Quaternion, "Quaternion");
  ExpectMathCodec(Color{0.1f, 0.2f, 0.3f, 0.4f}, ValueKind::Color, "Color");
  ExpectMathCodec(Rect{1, 2, 30, 40}, ValueKind::Rect, "Rect");
  // Another kind's value is not taken for a math value of the same shape.
  Vector4 v{};
  EXPECT_EQ(Codec<Vector4>::From(Value(Color{1, 1, 1, 1}), v), "expected a Vector4, got Color");
}

}  // namespace
