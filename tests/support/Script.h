// What a test's host answers: messages are recorded, questions and file
// dialogs are answered in turn from queues.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"

namespace corvale::test {

struct Script {
    std::vector<std::string> messages;
    std::deque<MsgAnswer> answers;
    std::deque<std::optional<std::string>> files;  // nullopt: the user cancels
    std::vector<FileDialogRequest> dialogs;
    std::vector<ImportNames> namesAsked;  // the import's questions, as offered
    // The names the import is given; nullopt: the user cancels; none left:
    // the names as offered.
    std::deque<std::optional<ImportNames>> importNames;

    MsgAnswer Answer(const std::string& text, MsgButtons buttons) {
        messages.push_back(text);
        if (buttons == MsgButtons::OK) return MsgAnswer::OK;
        if (answers.empty()) return MsgAnswer::Cancel;
        MsgAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool AnswerImportNames(ImportNames& names) {
        namesAsked.push_back(names);
        if (importNames.empty()) return true;
        const std::optional<ImportNames> answer = importNames.front();
        importNames.pop_front();
        if (answer) names = *answer;
        return answer.has_value();
    }
    std::optional<std::string> NextFile(const FileDialogRequest& request) {
        dialogs.push_back(request);
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

}  // namespace corvale::test
