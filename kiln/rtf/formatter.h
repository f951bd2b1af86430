// Turns changes of character formatting into span markup. The stack holds one
// entry per open span, the innermost last; only the closing and opening tags
// that a change needs are emitted, and returning to the formatting of an outer
// span closes the inner ones instead of opening another.
#pragma once

#include "kiln/rtf/formatting_options.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

class formatter
{
public:
    formatter();
    formatter(const formatter& other);
    formatter& operator=(const formatter& other);
    ~formatter();

    // The markup to emit before text in the formatting opt; updates the stack.
    std::string format(const formatting_options& opt);
    // One "</span>" per open span; the stack is left as it is.
    std::string close() const;
    void clear();

private:
    void push(const formatting_options& o);
    void pop();

    std::deque<formatting_options> m_stack;
    // Stack positions by character formatting, so that finding the innermost
    // open span of a formatting does not walk the whole stack: a paragraph
    // with thousands of size changes stays linear.
    std::unordered_map<std::string, std::vector<size_t>> m_index;
};
