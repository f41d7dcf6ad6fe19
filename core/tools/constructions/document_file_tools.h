// The tool layer's side of the document file: the custom tools of a document as its tool list
// holds them, installed into the document file at start-up.
#pragma once

// Installs the hooks through which the document file writes and reads a document's tools.
void InstallDocumentFileTools();
