// Test support: a reader of the web pages the program exports, written from the page's layout
// alone. It checks the frame of the page (head, applet tag, parameters, tail, every tag closed),
// decodes the character references a browser would decode, and splits the construction
// parameter into its entries:
//
//   {k} Word(argument,argument)(argument)[attribute,attribute];
//
// Quoted arguments ('...', an apostrophe doubled inside) are given back without their quotes
// and with their apostrophes single again.
#pragma once

#include <map>
#include <string>
#include <vector>

struct WebPageEntry {
  int number = 0;
  std::string word;
  std::vector<std::vector<std::string>> groups;
  std::vector<std::string> attributes;
};

struct WebPage {
  bool wellFormed = false;
  std::string problem;  // what was wrong when it is not
  std::string title;
  int width = 0;
  int height = 0;
  std::map<std::string, std::string> parameters;  // by name; the construction among them
  std::string construction;                       // the parameter as the applet receives it
  std::vector<WebPageEntry> entries;
};

WebPage ReadWebPage(const std::string& page);
