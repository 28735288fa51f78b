local reps = tonumber(arg and arg[1]) or 1
local t0 = os.clock()
local s
for rep = 1, reps do
  local parts = {}
  for i = 1, 20000 do parts[#parts + 1] = "ab" end
  s = table.concat(parts)
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. #s)
