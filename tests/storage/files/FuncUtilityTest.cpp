/*
 * Checks the digest, Base64, file and JSON helpers against published vectors and small inputs made
 * on the spot. File cases first write into a temporary folder; JSON cases either parse a literal
 * and read it field by field, or build an object with the setters and read it back. Every test
 * makes its own data, so they can run in any order.
 */
#include "storage/files/FuncUtility.h"

#include <gtest/gtest.h>

#include <fstream>

#include "storage/files/Stream.h"
#include "tests/support/TempDir.h"

namespace Framework::Utility {
namespace {

TEST(FuncUtility, Md5OfKnownTexts) {
  // RFC 1321 test suite.
  EXPECT_EQ(FuncUtility::GetMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(FuncUtility::GetMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(FuncUtility::GetMD5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  // This array has no terminating zero, so the length must come from the span: three bytes, hence
  // the digest of "abc".
  const std::uint8_t bytes[] = {'a', 'b', 'c'};
  EXPECT_EQ(FuncUtility::GetMD5(std::span<const std::uint8_t>(bytes)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(FuncUtility, FileDigestAndLength) {
  const Testing::TempDir dir;
  // The unnamed stream closes at the end of this statement; a named one could still hold bytes in
  // its buffer when the digest is read.
  std::ofstream(dir / "f", std::ios::binary) << std::string(100000, 'a');
  EXPECT_EQ(FuncUtility::GetFileMd5((dir / "f").string()), FuncUtility::GetMD5(std::string(100000, 'a')));
  EXPECT_EQ(FuncUtility::GetFileLength((dir / "f").string()), 100000);
  // A missing file has length 0 while its digest throws, so a length of 0 alone does not prove
  // that the file exists.
  EXPECT_EQ(FuncUtility::GetFileLength((dir / "missing").string()), 0);
  EXPECT_THROW((void)FuncUtility::GetFileMd5((dir / "missing").string()), FileError);
}

TEST(FuncUtility, Base64OfKnownTexts) {
  // RFC 4648 test vectors.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"foobar", "Zm9vYmFy"},
      {"\xE4\xB8\xAD", "5Lit"},
  };
  // The cases cover each remainder of the length by three: "f" needs two padding signs, "fo" one,
  // "foo" none. The last has bytes above 0x7F, which sign extension would spoil.
  for (const auto& [text, expected] : cases) EXPECT_EQ(FuncUtility::GetBase64(text), expected) << text;
}

TEST(FuncUtility, JsonFieldsReadTheirKindOrTheDefault) {
  auto data = FuncUtility::Json::parse(R"({"s":"x","i":5,"big":5000000000,"b":true,"d":2.5,"n":null})");
  EXPECT_EQ(FuncUtility::GetJsonString(data, "s"), "x");
  // A number is not turned into text, so the default comes back.
  EXPECT_EQ(FuncUtility::GetJsonString(data, "i", "d"), "d");
  EXPECT_EQ(FuncUtility::GetJsonInt(data, "i"), 5);
  EXPECT_EQ(FuncUtility::GetJsonInt(data, "big", -1), -1);  // too big for an int
  EXPECT_EQ(FuncUtility::GetJsonLong(data, "big"), 5000000000);
  EXPECT_TRUE(FuncUtility::GetJsonBool(data, "b"));
  EXPECT_EQ(FuncUtility::GetJsonDouble(data, "i"), 5.0);
  EXPECT_EQ(FuncUtility::GetJsonDouble(data, "d"), 2.5);
  EXPECT_EQ(FuncUtility::GetJsonFloat(data, "d"), 2.5f);
  EXPECT_EQ(FuncUtility::GetJsonInt(data, "missing", 7), 7);
  EXPECT_EQ(FuncUtility::GetJsonStrField(data, "s"), "x");
  EXPECT_EQ(FuncUtility::GetJsonStrField(data, "missing"), std::nullopt);
  // A null counts as no string, although HasField still reports the key.
  EXPECT_EQ(FuncUtility::GetJsonStrField(data, "n"), std::nullopt);
  EXPECT_TRUE(FuncUtility::HasField(data, "n"));
  EXPECT_FALSE(FuncUtility::HasField(FuncUtility::Json::array(), "s"));
}

TEST(FuncUtility, JsonSettersBuildObjects) {
  FuncUtility::Json data;
  FuncUtility::SetJsonString(data, "s", "y");
  FuncUtility::SetJsonInt(data, "i", -3);
  FuncUtility::SetJsonBool(data, "b", false);
  FuncUtility::SetJsonFloat(data, "f", 0.1f);
  FuncUtility::AddField(data, "list", FuncUtility::Json::array({1, 2}));
  FuncUtility::RemoveField(data, "b");
  EXPECT_TRUE(data.at("f").is_number_float());
  // The float is stored widened to double, which is why the text below shows 0.10000000149011612
  // and not 0.1.
  EXPECT_EQ(data.at("f").get<double>(), static_cast<double>(0.1f));
  EXPECT_EQ(FuncUtility::GetJsonFloat(data, "f"), 0.1f);
  EXPECT_FALSE(FuncUtility::HasField(data, "b"));
  EXPECT_EQ(FuncUtility::ToFormatJson(data),
            "{\n    \"f\": 0.10000000149011612,\n    \"i\": -3,\n    \"list\": [\n"
            "        1,\n        2\n    ],\n    \"s\": \"y\"\n}");
  // 0xFF cannot occur in UTF-8, and a strict JSON writer would throw on it.
  EXPECT_NO_THROW((void)FuncUtility::ToFormatJson(FuncUtility::Json(std::string("\xFF"))));
}

}  // namespace
}  // namespace Framework::Utility
