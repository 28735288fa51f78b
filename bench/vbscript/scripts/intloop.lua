local reps = tonumber(arg and arg[1]) or 1
local t0 = os.clock()
local s
for rep = 1, reps do
  s = 0
  for i = 1, 1000000 do s = s + i end
end
print("time " .. ((os.clock() - t0) / reps) .. " check " .. s)
