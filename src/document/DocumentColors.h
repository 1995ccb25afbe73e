#pragma once
// The document's side of the palette editor: "Couleurs..." hands the document's palette and
// colour shift to the editor and, unless the editor is cancelled, takes back the edited
// palette, its colour map and the colour shift.
class TColorDocument;

// Runs the palette editor on the document. Returns true when the document took the result.
bool EditDocumentColors(TColorDocument& doc);
