// What no verb may stumble over, whatever it is for.
#include "System.h"
#include "VerbTable.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace tooltest;

namespace {

using Arguments = std::vector<std::string>;

const std::vector<std::string>& hostileTexts() {
    static const std::vector<std::string> texts{"",
                                                std::string(longArgumentLength(), 'a'),
                                                "\x1B]0;title\x07\r\n\x1B[2J",
                                                "\xFF\xFE",
                                                "-1",
                                                "99999999999999999999999",
                                                "--",
                                                "%s%n%00"};
    return texts;
}

Arguments operator+(Arguments left, const Arguments& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

std::string describe(const Arguments& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += " " + argument.substr(0, 40);
    return text;
}

void expectCleanFailures(const std::vector<Arguments>& commands) {
    const ExampleFolder folder;
    forEachInParallel(commands.size(), [&](std::size_t i) {
        expectCleanFailure(folder.run(commands[i]), describe(commands[i]));
    });
}

/// One verb for each option.
std::vector<std::pair<const Verb*, Verb::Option>> distinctOptions() {
    std::vector<std::pair<const Verb*, Verb::Option>> found;
    for (const Verb& verb : allVerbs())
        for (const Verb::Option& option : verb.options) {
            const auto isSame = [&](const auto& other) {
                return other.second.name == option.name && other.second.valueType == option.valueType;
            };
            if (std::none_of(found.begin(), found.end(), isSame)) found.emplace_back(&verb, option);
        }
    return found;
}

} // namespace

TEST(ToolHostileSweep, RefusesArgumentsThatNobodyMeant) {
    std::vector<Arguments> commands;
    for (const std::string& text : hostileTexts()) {
        commands.push_back({text});
        for (const std::string& group : allGroups()) commands.push_back({group, text});
        for (const Verb& verb : allVerbs())
            if (text != "--" || verb.name() != "proxy") commands.push_back(verb.words + Arguments{text});
    }
    for (const Verb& verb : allVerbs()) {
        if (verb.name() != "proxy") commands.push_back(verb.words);
        for (const char* text :
             {"---", "--=x", "-zo", "--json=maybe", "-", "--jso", "/x", "@x", "--quiet=\x1B"})
            commands.push_back(exampleArguments(verb) + Arguments{text});
        commands.push_back(exampleArguments(verb) + Arguments{"--", "--json", "", "http://u:secret@h/"});
    }
    expectCleanFailures(commands);
}

TEST(ToolHostileSweep, RefusesValuesThatNobodyMeant) {
    std::vector<Arguments> commands;
    for (const auto& [verb, option] : distinctOptions())
        if (!option.valueType.empty())
            for (const std::string& text : hostileTexts())
                commands.push_back(exampleArguments(*verb, option, text));
    EXPECT_GT(commands.size(), 200U);
    expectCleanFailures(commands);
}

TEST(ToolHostileSweep, RefusesOptionsWithoutTheirValue) {
    const ExampleFolder folder;
    for (const auto& [verb, option] : distinctOptions()) {
        if (option.valueType.empty()) continue;
        const Arguments arguments = verb->words + Arguments{option.name};
        const Outcome outcome = folder.run(arguments);
        expectCleanFailure(outcome, describe(arguments));
        EXPECT_EQ(outcome.exitStatus, 2) << describe(arguments);
    }
}

TEST(ToolHostileSweep, RefusesOptionsThatAreGivenTwice) {
    const std::vector<std::string> repeatable{"--header", "--to", "--attach"};
    const ExampleFolder folder;
    for (const auto& [verb, option] : distinctOptions()) {
        if (option.valueType.empty() || std::count(repeatable.begin(), repeatable.end(), option.name) != 0)
            continue;
        const Arguments arguments = verb->words + Arguments{option.name, "1", option.name, "1"};
        const Outcome outcome = folder.run(arguments);
        expectCleanFailure(outcome, describe(arguments));
        EXPECT_EQ(outcome.exitStatus, 2) << describe(arguments);
    }
}

TEST(ToolHostileSweep, ShowsNoSecretThatItRefuses) {
    const ExampleFolder folder;
    forEachInParallel(allVerbs().size(), [&](std::size_t i) {
        const Verb& verb = allVerbs()[i];
        for (const Arguments& arguments :
             {exampleArguments(verb) + Arguments{"--password", "hunter2"},
              exampleArguments(verb) + Arguments{"--secret-key=hunter2"},
              exampleArguments(verb) + Arguments{"https://jane:hunter2@www.example.com/"},
              verb.words + Arguments{"https://jane:hunter2@www.example.com/", "https://jane:hunter2@h/"}}) {
            const Outcome outcome = folder.run(arguments);
            expectCleanFailure(outcome, describe(arguments));
            EXPECT_EQ(outcome.exitStatus, 2) << describe(arguments);
            EXPECT_THAT(outcome.error, testing::Not(testing::HasSubstr("hunter2")));
        }
    });
}
