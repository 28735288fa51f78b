local t0 = os.clock()
local parts = {}
for i = 1, 20000 do parts[#parts + 1] = "ab" end
local s = table.concat(parts)
print("time " .. (os.clock() - t0) .. " check " .. #s)
