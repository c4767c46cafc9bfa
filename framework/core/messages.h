#pragma once
// Message boxes and the display of a status code as an error message.
#include <cstddef>
#include <cstdint>

#include "framework/core/status.h"

// Framework message box types.
enum : int32_t {
  kQsaBoxError = 1,        // OK, stop icon, task-modal
  kQsaBoxOkCancel = 2,     // OK and Cancel, question icon
  kQsaBoxYesNo = 3,        // Yes and No, question icon
  kQsaBoxYesNoCancel = 4,  // Yes, No and Cancel (5 as well), question icon
  kQsaBoxInformation = 0,  // any other type: OK, information icon
};

// The defaultButton that makes a box's second button the default: No of
// the questions whose Yes gives up readings, a profile or a file, so that
// Return keeps them.
constexpr int32_t kQsaSecondButtonDefault = 4;

// The caption of message boxes without their own (copied; null clears it).
void QsaSetMessageCaption(const char* text);
const char* QsaGetMessageCaption();

// A modal message box.  Caption: the given one, else the default caption,
// else the application caption; owner: the given window, else the owner
// window.  defaultButton 2 makes the second button the default for type 2
// and the third for the others (the last for a box of fewer: No of a Yes
// and No box), 4 the second; else the first.  20002 for Cancel, 20001 for
// No, else 0.
QsaStatus QsaMessageBox(const char* text, int32_t type, const char* caption, void* owner,
                        int32_t defaultButton);

// The text QsaShowError shows for a status, into a buffer of the given
// size; false for 0 and 20002, which show nothing.
bool QsaFormatErrorMessage(QsaStatus status, char* buffer, size_t size);
// Shows the status in an error box under the default caption; 0 without a
// box for 0 and 20002, else the box's answer.
QsaStatus QsaShowError(QsaStatus status, void* owner);

// The platform's box: the flags of the framework type and default button
// already chosen; answers 20002 for Cancel, 20001 for No, else 0.
QsaStatus QsaShowPlatformMessageBox(const char* text, const char* caption, int32_t type,
                                    int32_t defaultButton, void* owner);
