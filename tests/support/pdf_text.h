#pragma once
// The text of a PDF file as its reader gets it: poppler's pdftotext.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lmv::test {

// The text of the PDF at path (pages apart by form feeds), UTF-8; the path
// must not hold a single quote.
inline std::string pdfText(const std::string& path) {
  const std::string command = "pdftotext -enc UTF-8 '" + path + "' '" + path + ".txt'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(path + ".txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace lmv::test
