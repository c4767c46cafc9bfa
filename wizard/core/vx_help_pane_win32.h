#pragma once
// The help pane beside every page of the main wizard window: a picture,
// a help text of several pages with previous and next buttons and a page
// number, a fixed title and the title of the step.  Texts and pictures
// lie below "Screens\<language>\Help\<device folder>\<step folder>";
// a step whose help the language does not hold shows the English help.
#include <cstdint>
#include <string>

#include "wizard/core/vx_jpeg_button_win32.h"
#include "wizard/core/vx_static_text_win32.h"

class TDialog;

class TVxHelpPane {
 public:
  // Reads the preference "Language" (default "English").
  TVxHelpPane();

  // Makes the pane's controls on the dialog's items.
  QsaStatus Attach(TDialog* dialog, int16_t pictureItem, int16_t textItem, int16_t scrollBarItem,
                   int16_t previousItem, int16_t pageNumberItem, int16_t nextItem, int16_t titleItem,
                   int16_t stepTitleItem);
  // Points the pane at the step folder (ending in a backslash) of the
  // device folder and shows its first page; the dialog's title becomes the
  // step folder.
  void SetFolder(const char* stepFolder, const char* deviceFolder);
  // Each acts only while its button is under the mouse.
  void PreviousPage();
  void NextPage();
  // The text's first visible line follows the scroll bar.
  void OnScroll(int16_t item);

  // The help folder: the "Screens" folder, the language of the step's
  // help and the sub folder.
  std::string HelpFolder() const;
  int32_t GetPageCount() const { return pageCount_; }
  int32_t GetCurrentPage() const { return currentPage_; }
  const std::string& GetSubFolder() const { return subFolder_; }
  const TVxStaticTextControl& GetText() const { return text_; }
  const TVxStaticTextControl& GetPicture() const { return picture_; }
  const TVxStaticTextControl& GetPageNumber() const { return pageNumber_; }
  const TVxStaticTextControl& GetTitle() const { return title_; }
  const TVxStaticTextControl& GetStepTitle() const { return stepTitle_; }
  const TVxJpegTextButton& GetPreviousButton() const { return previous_; }
  const TVxJpegTextButton& GetNextButton() const { return next_; }

 private:
  std::string FolderOf(const std::string& language) const;
  void ShowPage();
  void ShowPicture();
  void UpdateButtons();

  TDialog* dialog_ = nullptr;
  TVxStaticTextControl picture_;
  TVxStaticTextControl text_;
  TVxJpegTextButton previous_;
  TVxStaticTextControl pageNumber_;
  TVxJpegTextButton next_;
  TVxStaticTextControl title_;
  TVxStaticTextControl stepTitle_;
  int32_t currentPage_ = 0;
  int32_t pageCount_ = 0;
  std::string language_;
  std::string helpLanguage_;  // the language, or English where it holds no help for the step
  std::string subFolder_;
};
